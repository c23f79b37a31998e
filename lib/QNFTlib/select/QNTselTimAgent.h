// The owner of one or more QNTselTimCli timers: each timer's expiry is handed to the
// agent's onTimer with the timer that fired, so that one object can serve several
// timers. Not a timer itself.
#pragma once

#include <cstdint>

class QNTselTimCli;

class QNTselTimAgent {
 public:
  virtual ~QNTselTimAgent() = default;
  // The timer's next absolute deadline in microseconds; 0 stops it.
  virtual int64_t onTimer(QNTselTimCli* timer, uint64_t now) = 0;
};
