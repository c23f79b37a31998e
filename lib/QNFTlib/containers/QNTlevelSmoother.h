// A level in 0..1 smoothed over time: each new reading pulls the value towards it in
// proportion to the time since the previous reading, at a given rate per second, so
// that irregularly spaced readings (a meter polled when there is time) give a steady
// display. Not a filter for sampled signals: it keeps one value and no history.
#pragma once

#include <cstdint>

class QNTlevelSmoother {
 public:
  explicit QNTlevelSmoother(double ratePerSecond) : rate_(ratePerSecond) {}

  // Takes the value (clamped to 0..1) as it stands at the time, in microseconds.
  void set(uint64_t timeUs, double value);
  // A reading x (clamped to 0..1) at now: the first one, or one more than 1/rate
  // seconds after the previous, becomes the value; an earlier one moves the value by
  // the share of that time.
  void update(uint64_t nowUs, double x);

  double value() const { return value_; }
  // The time of the last reading; 0 before the first.
  uint64_t lastTimeUs() const { return lastUs_; }

 private:
  uint64_t lastUs_ = 0;
  double rate_;
  double value_ = 0;
};
