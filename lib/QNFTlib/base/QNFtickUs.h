// The monotonic microsecond clock of every timer, time-out and time stamp:
// signed 64-bit microseconds since boot, in steps of one clock tick (10 ms),
// never going back, shared by all threads. Not a wall clock: see QNTti64.
#pragma once

#include <cstdint>

// Where the clock's ticks come from. The process-wide default counts 10 ms
// steps of CLOCK_MONOTONIC; tests put in their own to drive the clock.
class QNTtickSource {
 public:
  virtual ~QNTtickSource() = default;
  // The elapsed tick count, as a 32-bit counter that wraps.
  virtual int32_t ticks() = 0;
  // Clock ticks per second.
  virtual int64_t ticksPerSecond() = 0;
};

int64_t QNFtickUs();

// Replaces the tick source (null restores the default) and starts the clock
// state afresh. Returns the previous source. Not for use while other threads
// read the clock.
QNTtickSource* QNFsetTickSource(QNTtickSource* source);
