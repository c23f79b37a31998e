// Drives a QNTselFDSET one step at a time: wait for the watched descriptors or the
// earliest deadline, then call the handlers. Not a run loop: the caller loops and
// decides when to stop.
#pragma once

#include <cstdint>

class QNTselFDSET;

class QNTselLoop {
 public:
  explicit QNTselLoop(QNTselFDSET& loop) : loop_(&loop) {}
  // now: the caller's clock reading, used only for the wait's time-out. 0, or -1 when
  // the wait failed (errno holds the cause; due timers have run all the same).
  int step(int64_t now);

 private:
  QNTselFDSET* loop_;
};
