// A serial device (a USB serial adapter) as a byte source and an output device at once:
// single bytes in, waiting, polling or with a time-out, and bytes and texts out, each
// with one system call. Opened through the platform's serial devices, so that the
// simulated board reaches only pseudo-terminals. The terminal settings are QNTtermios's
// business; the descriptor is the object's and is closed with it. One thread uses it.
#pragma once

#include <cstdint>

#include "QNFTlib/files/QNTfileErrors.h"
#include "QNFTlib/files/QNTin.h"
#include "QNFTlib/print/QNTout.h"

class QNTlxIOdev : public QNTin, public QNTout {
 public:
  // getcTimeout's result when nothing arrived in time: the input sources' end of input.
  static constexpr int kNoInput = QNNfileError::kEndOfInput;
  // setBlocking's results.
  static constexpr int kClosed = -1;
  static constexpr int kFcntlFailed = -2;

  // Opens the device at the unit path; closed without a path, with an empty one or when
  // it cannot be opened.
  explicit QNTlxIOdev(const char* path = nullptr);
  ~QNTlxIOdev() override;
  QNTlxIOdev(const QNTlxIOdev&) = delete;
  QNTlxIOdev& operator=(const QNTlxIOdev&) = delete;

  // Closes a previous descriptor, then opens as the constructor does: true when open.
  bool open(const char* path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The thread's errno.
  static int lastError();
  // Clears (on) or sets (off) O_NONBLOCK: 0, kClosed, kFcntlFailed.
  int setBlocking(bool on);

  // The byte, or -1 when the read gives less than one.
  int getc() override;
  int getcNoWait() override { return getcTimeout(0); }
  // Waits up to microseconds for input: kNoInput when none came, else getc().
  int getcTimeout(uint64_t microseconds) override;
  // One read of the descriptor: its result.
  [[nodiscard]] int read(void* buf, int n) override;
  bool eof() override { return false; }

  // 1 when the byte was written, else 0.
  int putc(int c) override;
  // One write: 0 when every byte went, else -1.
  [[nodiscard]] int write(const void* data, int n) override;
  // The text without its NUL in one write: 0 when every byte went, else -1.
  [[nodiscard]] int puts(const char* text) override;
  bool isFull() override { return false; }

 private:
  int fd_ = -1;
};
