// Drives a QNTselFDSET: one step at a time (wait for the watched descriptors or the
// earliest deadline, then call the handlers), or steps until the caller's stop rule holds.
#pragma once

#include <cstdint>
#include <functional>

class QNTselFDSET;

class QNTselLoop {
 public:
  explicit QNTselLoop(QNTselFDSET& loop) : loop_(&loop) {}
  // now: the caller's clock reading, used only for the wait's time-out. 0, or -1 when
  // the wait failed (errno holds the cause; due timers have run all the same).
  [[nodiscard]] int step(int64_t now);
  // Steps on the monotonic clock until stopped() holds after a step: 0; or -1 at the
  // first wait that failed other than by a caught signal (errno holds the cause). A
  // signal that breaks off a wait only ends the step, so a stop rule can look at what
  // its handler noted.
  [[nodiscard]] int runUntil(const std::function<bool()>& stopped);

 private:
  QNTselFDSET* loop_;
};
