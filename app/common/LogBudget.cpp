/*
 * Passes lines to the sink until the interval's budget is spent, then counts the rest. The count
 * is told by the timer or by the next log call after the interval, whichever comes first, so it
 * also works without a loop.
 */
#include "app/common/LogBudget.h"

#include <utility>

#include "QNFTlib/select/QNTselFDSET.h"

LogBudget::LogBudget(Sink sink, int countLevel, std::string countPrefix, std::string countSuffix)
    : sink_(std::move(sink)),
      countLevel_(countLevel),
      countPrefix_(std::move(countPrefix)),
      countSuffix_(std::move(countSuffix)) {}

void LogBudget::log(int64_t now, int level, const std::string& text, QNTselFDSET* loop) {
  // An interval starts with the first line after the previous one ended, not on a fixed grid. Of 8
  // lines in one interval, 5 are shown and 3 are counted.
  if (now >= intervalEnd_) {
    tellHeldBack();
    intervalEnd_ = now + kIntervalUs;
    shown_ = 0;
  }
  if (shown_ < kLinesPerInterval) {
    ++shown_;
    sink_(level, text);
    return;
  }
  if (held_++ == 0 && loop != nullptr) loop->addTim(this, intervalEnd_);
}

int64_t LogBudget::onTimer(int64_t now) {
  if (now >= intervalEnd_) tellHeldBack();
  // A call before the interval's end leaves the count standing and returns that end again.
  return held_ != 0 ? intervalEnd_ : 0;
}

void LogBudget::tellHeldBack() {
  if (held_ == 0) return;
  sink_(countLevel_, countPrefix_ + std::to_string(held_) + countSuffix_);
  held_ = 0;
}
