/*
 * Passes a limited number of lines per interval to the sink and counts the rest, whose number is
 * told by the timer or by the next log call after the interval.
 */
#include "hardware/hw/TLlogBudget.h"

#include "QNFTlib/select/QNTselFDSET.h"
#include "hardware/hw/HWportSink.h"

void TLlogBudget::log(int64_t now, int level, const std::string& text, QNTselFDSET* loop) {
  if (now >= intervalEnd_) {
    tellHeldBack();
    intervalEnd_ = now + kIntervalUs;
    shown_ = 0;
  }
  if (shown_ < kLinesPerInterval) {
    ++shown_;
    sink_->logLine(level, text);
    return;
  }
  // Only the first held-back line puts the timer on the loop; later ones just raise the count.
  if (held_++ == 0 && loop != nullptr) loop->addTim(this, intervalEnd_);
}

int64_t TLlogBudget::onTimer(int64_t now) {
  if (now >= intervalEnd_) tellHeldBack();
  return held_ != 0 ? intervalEnd_ : 0;
}

void TLlogBudget::tellHeldBack() {
  if (held_ == 0) return;
  sink_->logLine(1, "TL Fatal analyse error: " + std::to_string(held_) +
                       " more unreadable lines not logged");
  held_ = 0;
}
