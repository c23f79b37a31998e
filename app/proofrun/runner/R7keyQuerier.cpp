/*
 * Looks for a start key on the front panel through a CPLD holder of its own, which the check
 * releases on each way out, before the tests begin.
 */
#include "proofrun/runner/R7keyQuerier.h"

#include <cstdint>

#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptClock.h"

int R7keyQuerier::open() {
  if (const int probed = cpld_.probe(); probed != 0) return probed;
  (void)cpld_.createFplink();
  keyRing_.setRevision(cpld_.version);
  opened_ = true;
  return 0;
}

int R7keyQuerier::getKey() {
  // A querier whose probe failed never touches a port.
  if (opened_ && cpld_.link() != nullptr) keyRing_.feed(cpld_.link()->readInputs());
  return keyRing_.get();
}

bool R7startKeyPressed() {
  constexpr int kPolls = 5;
  constexpr int64_t kPollPauseUs = 100000;
  R7keyQuerier querier;
  if (const int rc = querier.open(); rc != 0) {
    QNTstdPrint << QNmLock << "Key querier init error " << rc << QNmEnd;
    querier.release();
    return true;
  }
  // Each poll takes one code from the ring and is followed by a 100 ms pause, so at most five
  // codes are looked at and the check gives up after about half a second.
  for (int poll = 0; poll < kPolls; ++poll) {
    const int code = querier.getKey();
    if (code == 19 || code == 7) {
      querier.release();
      return true;
    }
    (void)QNFptsleepUs(kPollPauseUs);
  }
  querier.release();
  return false;
}
