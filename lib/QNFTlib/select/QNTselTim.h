// A timer of the select loop: called once its absolute deadline (microseconds on the
// loop's clock) has passed; its result is the next deadline, 0 or less leaves it
// registered but idle. Not a periodic timer by itself (see QNTselWDtimer) and not
// precise: it fires on the first loop step after the deadline.
#pragma once

#include <cstdint>

class QNTselFDSET;

class QNTselTim {
 public:
  QNTselTim() = default;
  QNTselTim(const QNTselTim&) = delete;
  QNTselTim& operator=(const QNTselTim&) = delete;
  virtual ~QNTselTim();
  virtual int64_t onTimer(int64_t now) = 0;

  // Takes the timer off its loop.
  void cancel();
  // A new deadline on the timer's own loop (0 or less: idle); 0 when not registered.
  int setDeadline(int64_t deadline);
  bool isActive() const { return active_; }
  QNTselFDSET* loop() const { return loop_; }

 private:
  friend class QNTselFDSET;
  QNTselFDSET* loop_ = nullptr;
  bool active_ = false;
};
