// The periodic flag timer: every period without a sign of life (retrigger) sets its
// fired flag. Not a callback timer: the owner polls the flag.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class QNTselWDtimer : public QNTselTim {
 public:
  // A period of 0 or less leaves the timer unregistered for good.
  QNTselWDtimer(QNTselFDSET& loop, int32_t periodUs);
  ~QNTselWDtimer() override = default;

  int64_t onTimer(int64_t now) override;
  // The fired flag before the call, then cleared; re-arms a whole period from now.
  bool retrigger();
  // The fired flag, then cleared; the deadline stays.
  bool checkFired();

 private:
  bool fired_ = false;
  int32_t period_;
};
