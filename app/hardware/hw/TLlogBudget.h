// The log budget for lines the routing daemon controls (replies that cannot be read):
// at most a few such lines a second reach the process log, the rest are counted and
// told in one line when their second is over. Not a general logger: what it lets
// through goes to the port's sink as it stands, after the caller escaped it.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/select/QNTselTim.h"

class HWportSink;
class QNTselFDSET;

class TLlogBudget : public QNTselTim {
 public:
  static constexpr int kLinesPerInterval = 5;
  static constexpr int64_t kIntervalUs = 1'000'000;

  explicit TLlogBudget(HWportSink& sink) : sink_(&sink) {}
  // Logs the line while this interval's budget lasts, else counts it; the first line
  // held back arms the timer on the loop (when there is one) for the interval's end.
  void log(int64_t now, int level, const std::string& text, QNTselFDSET* loop);
  // The count line of an interval that is over.
  int64_t onTimer(int64_t now) override;
  uint64_t heldBack() const { return held_; }

 private:
  void tellHeldBack();

  HWportSink* sink_;
  int64_t intervalEnd_ = 0;
  int shown_ = 0;
  uint64_t held_ = 0;
};
