// The board's hardware watchdog: armed with a time-out, fed from the hub's timer and
// disabled at a normal exit. Not the CPLD's watchdog register of the other board kind.
#pragma once

#include <cstdint>

class QNTcgosBoard;

class QNTcgosWatchdog {
 public:
  static constexpr uint32_t kDelayMs = 3600000;

  // 0, or -8796 (no board), -8793 (no such watchdog).
  [[nodiscard]] int open(const QNTcgosBoard& board, int unit);
  [[nodiscard]] bool start(uint32_t timeoutMs, uint64_t now);
  // True when this feed set a new longest interval between feeds.
  [[nodiscard]] bool feed(uint64_t now);
  void disable();
  // The exit leaves the watchdog armed (a reboot is due).
  void keepArmed() { opened_ = false; }
  uint64_t longest() const { return longest_; }

 private:
  int32_t board_ = -1;
  int32_t unit_ = -1;
  bool enabled_ = true;
  bool opened_ = true;
  uint64_t longest_ = 0;
  uint64_t lastFeed_ = 0;
};
