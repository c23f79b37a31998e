/*
 * Arms, feeds and disables one watchdog of an open board and measures the longest gap between
 * feeds. open() must succeed before start(), since it stores the board and unit that the other
 * calls pass on.
 */
#include "QNTcgosWatchdog.h"

#include "QNTcgosBoard.h"
#include "QNTcgosErrors.h"
#include "platform/watchdog/BoardWatchdog.h"

int QNTcgosWatchdog::open(const QNTcgosBoard& board, int unit) {
  board_ = -1;
  unit_ = -1;
  if (board.handle() == -1) return QNNcgosError::kNoBoard;
  if (!platform::boardWatchdog().watchdogIsAvailable(board.handle(), unit))
    return QNNcgosError::kNoWatchdog;
  board_ = board.handle();
  unit_ = unit;
  enabled_ = true;
  opened_ = true;
  return 0;
}

bool QNTcgosWatchdog::start(uint32_t timeoutMs, uint64_t now) {
  lastFeed_ = now;
  return platform::boardWatchdog().watchdogSetConfig(board_, unit_, timeoutMs, kDelayMs, 0);
}

bool QNTcgosWatchdog::feed(uint64_t now) {
  if (enabled_) (void)platform::boardWatchdog().watchdogTrigger(board_, unit_);
  // Zero means there is no earlier time to measure from, and it stays zero here: the measuring
  // begins with start().
  if (lastFeed_ == 0) return false;
  const uint64_t interval = now - lastFeed_;
  lastFeed_ = now;
  if (interval <= longest_) return false;
  longest_ = interval;
  return true;
}

void QNTcgosWatchdog::disable() {
  if (opened_ && board_ != -1) (void)platform::boardWatchdog().watchdogDisable(board_, unit_);
}
