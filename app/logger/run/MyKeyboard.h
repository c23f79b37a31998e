// The console keys of the collector in interact and client mode: one byte per readable
// event from standard input, in raw mode while the object lives, decoded into keys that
// switch channels, set the level, reprint, delete or write the store, show the help or
// set the quit flag ("q" and the interrupt byte 3). At the end of standard input the
// keyboard stops watching it, so that a collector without a console keeps running.
#pragma once

#include <cstdint>

#include "QNFTlib/command/QNTkeyboard.h"
#include "QNFTlib/select/QNTselectHolder.h"
#include "app/logger/run/QNTkeyDecoder.h"

class QNTlogger;

class MyKeyboard : public QNTkeyboard, public QNTselectHolder {
 public:
  static constexpr int kInterrupt = 3;
  static constexpr int kReturn = 13;
  static constexpr int kScreenful = 25;
  // The file of the f key, in the working folder (compressed: "logger.txt.gz"), and the
  // name its confirmation shows.
  static constexpr const char* kDumpPath = "./logger.txt";
  static constexpr const char* kDumpName = "logger.txt";

  // Raw mode on a terminal (the saved settings come back with the destructor).
  explicit MyKeyboard(QNTlogger& store) : store_(store) { setMode(true); }

  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int event, uint32_t userWord, int64_t nowUs) override;
  // What one key does.
  void onKey(int key);
  void printHelp();

  bool quit() const { return quit_; }
  QNTlogger& store() { return store_; }

 private:
  QNTlogger& store_;
  bool quit_ = false;
  QNTkeyDecoder decoder_{1};
};
