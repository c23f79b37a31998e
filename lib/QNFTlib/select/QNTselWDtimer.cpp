/*
 * Raises fired_ at each expiry and re-arms one period after the time it ran, so a late step shifts
 * the later deadlines instead of bunching them.
 */
#include "QNFTlib/select/QNTselWDtimer.h"

#include "QNFTlib/select/QNTselFDSET.h"

QNTselWDtimer::QNTselWDtimer(QNTselFDSET& loop, int32_t periodUs) : period_(periodUs) {
  if (period_ > 0) loop.addTim(this, loop.now() + period_);
}

int64_t QNTselWDtimer::onTimer(int64_t now) {
  fired_ = true;
  return now + period_;
}

bool QNTselWDtimer::retrigger() {
  if (period_ > 0 && loop()) setDeadline(loop()->now() + period_);
  return checkFired();
}

bool QNTselWDtimer::checkFired() {
  const bool was = fired_;
  fired_ = false;
  return was;
}
