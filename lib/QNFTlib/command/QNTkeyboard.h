// Raw console input: switches standard input of a terminal to raw mode (no echo, no
// line buffering, no signal keys, no CR translation) and reads single bytes. The
// settings found at construction are written back by setMode(false) and by the
// destructor. Standard input that is not a terminal is read as it is.
#pragma once

#include <cstdint>
#include <termios.h>

#include "QNFTlib/files/QNTin.h"

class QNTkeyboard : public QNTin {
 public:
  // What getChar() gives when standard input is at its end or cannot be read.
  static constexpr int kEndOfInput = -1;
  static constexpr int kTimedOut = -1;
  static constexpr int kNotTerminal = -2;
  static constexpr int kCannotRead = -3;
  static constexpr int kCannotApply = -4;

  QNTkeyboard();
  ~QNTkeyboard() override;
  QNTkeyboard(const QNTkeyboard&) = delete;
  QNTkeyboard& operator=(const QNTkeyboard&) = delete;

  // One byte 0..255 (waits for it), or kEndOfInput.
  int getChar();
  int pollChar() { return waitChar(0); }
  // kTimedOut when nothing arrived within the time-out, else getChar().
  int waitChar(int64_t timeoutUs);
  // What read(2) of standard input returns.
  int readBlock(void* buf, int n);

  // Raw: the raw settings when standard input is a terminal; not raw: the saved ones.
  void setMode(bool raw);
  // 0, kNotTerminal, kCannotRead or kCannotApply; save: keep the found settings.
  int makeRaw(int fd, bool save);
  int inputDescriptor() const;
  bool atEnd() const { return atEnd_; }

  int getc() override { return getChar(); }
  int getcNoWait() override { return pollChar(); }
  int getcTimeout(uint64_t microseconds) override {
    return waitChar(static_cast<int64_t>(microseconds));
  }
  bool eof() override { return atEnd_; }

 private:
  void restore();

  struct termios saved_ {};
  bool haveSaved_ = false;
  bool atEnd_ = false;
};
