// A busy-wait delay calibrated against the tick counter, for waits too short for the
// system's sleep (bit timing on a bus). The calibration measures how long a counting
// loop takes; a delay then counts in proportion. Not for waits of a tick or more:
// it keeps a processor busy the whole time.
#pragma once

#include <cstdint>

class QNTdelayLoop {
 public:
  // Both raised to 1 when below 1.
  QNTdelayLoop(int32_t time, int32_t loops);

  // Doubles the loop count from 128 until one run takes longer than minTimeUs (at most
  // 24 runs), then measures that count `repetitions` more times and keeps the shortest
  // time. Prints "Loops=<n>, Time=<us>\r\n" to standard output and returns the number
  // of characters printed. minTimeUs should span several clock ticks.
  int calibrate(int32_t minTimeUs, int repetitions);
  // Counts from 0 up to n; nothing for n below 1.
  static void spin(int64_t n);
  // Spins loops * microseconds / time iterations.
  void delay(int32_t microseconds) const;
  // What delay(microseconds) spins.
  int64_t iterationsFor(int32_t microseconds) const;

  int32_t time() const { return time_; }
  int32_t loops() const { return loops_; }

 private:
  static int64_t measure(int64_t loops);

  int32_t time_;
  int32_t loops_;
};
