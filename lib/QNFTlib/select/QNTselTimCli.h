// A select-loop timer that passes its expiry on to its agent (QNTselTimAgent) and
// keeps the deadline it was last armed with, so that the owner can tell whether and
// when it will fire. Not periodic by itself: the agent's result is the next deadline.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class QNTselTimAgent;

class QNTselTimCli : public QNTselTim {
 public:
  explicit QNTselTimCli(QNTselTimAgent* agent) : agent_(agent) {}

  int64_t onTimer(int64_t now) override;

  // Arms the timer at the absolute deadline (0 or less: stopped).
  void arm(int64_t deadline);
  void stop() { arm(0); }
  // The armed deadline, 0 when stopped.
  int64_t deadline() const { return deadline_; }

 private:
  QNTselTimAgent* agent_;
  int64_t deadline_ = 0;
};
