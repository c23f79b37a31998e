// Measures elapsed microseconds on the monotonic clock, with stops and restarts, and
// can add what it measured to a total when it goes away (a 64-bit accumulator of the
// caller). Not a timer: nothing fires. The clock can be replaced, for tests.
#pragma once

#include <cstdint>

using QNTusClock = int64_t (*)();

class QNTstopwatch {
 public:
  // Stopped and at 0 unless told; target, when given, receives the elapsed time at
  // destruction.
  explicit QNTstopwatch(bool startNow = false, QNTusClock clock = nullptr);
  explicit QNTstopwatch(int64_t* target, bool startNow = false, QNTusClock clock = nullptr);
  QNTstopwatch(int64_t initialElapsed, bool startNow, QNTusClock clock = nullptr);
  ~QNTstopwatch();
  QNTstopwatch(const QNTstopwatch&) = delete;
  QNTstopwatch& operator=(const QNTstopwatch&) = delete;

  void start();
  void stop();
  // Elapsed back to 0; a running watch keeps running from now.
  void reset();
  // Elapsed microseconds, with the running part.
  int64_t read() const;
  bool running() const { return running_ != 0; }

 private:
  int64_t now() const;

  int64_t* target_ = nullptr;
  int64_t elapsed_ = 0;
  int64_t startTime_ = 0;
  uint8_t running_ = 0;
  QNTusClock clock_ = nullptr;
};

// The longest gap between two ticks on the monotonic clock (a loop's worst lateness).
class QNTmaxInterval {
 public:
  explicit QNTmaxInterval(QNTusClock clock = nullptr);

  void restart();
  // true when the gap since the last tick (or restart) is the longest so far.
  bool tick();
  int64_t maxGap() const { return maxGap_; }
  int64_t last() const { return last_; }

 private:
  int64_t now() const;

  int64_t last_ = 0;
  int64_t maxGap_ = 0;
  QNTusClock clock_ = nullptr;
};
