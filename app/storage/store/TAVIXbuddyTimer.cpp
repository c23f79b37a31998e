#include "TAVIXbuddyTimer.h"

#include "MyStore.h"

int64_t TAVIXbuddyTimer::onTimer(int64_t) {
  store_->writePendingBuddies();
  return 0;
}
