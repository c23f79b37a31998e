/*
 * Hands each expiry to the store and returns its answer.
 */
#include "TAVIXbuddyTimer.h"

#include "MyStore.h"

int64_t TAVIXbuddyTimer::onTimer(int64_t now) { return store_->writeDeferred(now); }
