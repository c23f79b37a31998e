/*
 * Polls the store and sets the next deadline one period after now.
 */
#include "TAVIXpollTimer.h"

#include "MyStore.h"

int64_t TAVIXpollTimer::onTimer(int64_t now) {
  store_->poll(now);
  return now + kPeriodUs;
}
