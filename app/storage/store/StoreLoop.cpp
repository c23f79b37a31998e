/*
 * Registers the link, both timers and the stop signals with one select loop, then runs it until
 * the link reports termination or the wait fails. The loop and timers live on this stack frame, so
 * they last exactly as long as the run.
 */
#include "storage/store/StoreLoop.h"

#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "storage/store/MyStore.h"
#include "storage/store/TAVIXbuddyTimer.h"
#include "storage/store/TAVIXclient.h"
#include "storage/store/TAVIXpollTimer.h"
#include "storage/store/TAVIXstopSignals.h"

int StoreLoop::run(TAVIXclient& link, MyStore& store, IPClogger& log) {
  QNTselFDSET loop;
  TAVIXpollTimer timer(store);
  TAVIXbuddyTimer buddyTimer(store);
  loop.addRcv(&link, link.getFd());
  loop.addTim(&timer, QNFtickUs() + TAVIXpollTimer::kFirstDelayUs);
  loop.addTim(&buddyTimer, 0);
  store.setBuddyTimer(&buddyTimer);
  // Declared after the loop, so it is destroyed before the loop it was given.
  TAVIXstopSignals stopSignals(loop, link, log);
  log.logLine(1, "Started up.");
  const int ran = QNTselLoop(loop).runUntil([&link] { return link.terminated(); });
  if (ran != 0)
    log.logLine(3, "Select error " + std::to_string(ran));
  else
    log.logLine(1, "Got termination message");
  // The timer goes with this frame; a list still waiting is written by the store's end.
  store.setBuddyTimer(nullptr);
  return ran == 0 ? 0 : kFailureStatus;
}
