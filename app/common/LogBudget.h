// The log budget for lines that outside input controls (refusals of a hostile message,
// replies that cannot be read): at most a few such lines an interval reach the log, the
// rest are counted and told in one line when their interval is over. Not a general
// logger: what it lets through goes to the sink as it stands, after the caller escaped it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "QNFTlib/select/QNTselTim.h"

class QNTselFDSET;

class LogBudget : public QNTselTim {
 public:
  static constexpr int kLinesPerInterval = 5;
  static constexpr int64_t kIntervalUs = 1'000'000;
  using Sink = std::function<void(int level, const std::string& text)>;

  // The count line is countPrefix, the number held back and countSuffix, at countLevel.
  LogBudget(Sink sink, int countLevel, std::string countPrefix, std::string countSuffix);
  // Logs the line while this interval's budget lasts, else counts it; the first line
  // held back arms the timer on the loop (when there is one) for the interval's end.
  void log(int64_t now, int level, const std::string& text, QNTselFDSET* loop);
  // The count line of an interval that is over.
  int64_t onTimer(int64_t now) override;
  uint64_t heldBack() const { return held_; }

 private:
  void tellHeldBack();

  Sink sink_;
  int countLevel_;
  std::string countPrefix_;
  std::string countSuffix_;
  int64_t intervalEnd_ = 0;
  int shown_ = 0;
  uint64_t held_ = 0;
};
