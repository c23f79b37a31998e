// The console keys of the collector in interact and client mode: one byte per readable
// event from standard input, in raw mode while the object lives. "q" and the interrupt
// byte (3) set the quit flag. At the end of standard input the keyboard stops watching
// it, so that a collector without a console keeps running until it is stopped.
#pragma once

#include <cstdint>

#include "QNFTlib/command/QNTkeyboard.h"
#include "QNFTlib/select/QNTselectHolder.h"

class QNTlogger;

class MyKeyboard : public QNTkeyboard, public QNTselectHolder {
 public:
  static constexpr int kInterrupt = 3;

  explicit MyKeyboard(QNTlogger& store) : store_(store) {}

  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override;
  // What one key does.
  void onKey(int key);

  bool quit() const { return quit_; }
  QNTlogger& store() { return store_; }

 private:
  QNTlogger& store_;
  bool quit_ = false;
};
