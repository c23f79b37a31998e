// A watching client of the call-control log server: receives every new line, asks
// for the whole store as lines (ALL) or as the file "log.txt.gz" (FILE). Keys when
// run at a terminal: q/x end, r asks for everything, f for the file, v changes the
// verbosity.
#pragma once

#include <cstdint>

#include "app/common/tracelog/TelephonyLoggerClient.h"

class TelephonyLogReader : public TelephonyLoggerClient {
 public:
  static constexpr const char* kFileName = "log.txt.gz";
  static constexpr int kWaitMs = 10000;

  int connect(const char* host, uint16_t port, uint32_t waitMs) {
    return connectAs(host, port, kRequest, waitMs);
  }
  int requestAll();
  int requestFile();
  // The length of a received line (in received()), 0, or -1 (ended by key, or the
  // wait failed). Waits at most waitMs.
  int poll(int waitMs = kWaitMs);
  const uint8_t* received() const { return area_; }
  // Stops watching the standard input (a reader driven by a program).
  void setWatchKeyboard(bool watch) { watchKeyboard_ = watch; }

 private:
  int handleKeyboard();

  uint8_t area_[kDatagramSize]{};
  char keyboard_[1024]{};
  int keyboardCount_ = 0;
  bool watchKeyboard_ = true;
};
