/*
 * Starts and stops a test's thread and reports its status text only when it has changed.
 */
#include "proofrun/hwtest/R7test.h"

#include "QNFTlib/thread/QNFptClock.h"

bool R7test::isActive() {
  QNTpthreadBase& t = thread();
  return t.handle() != 0 && !t.isFinished();
}

int R7test::start(bool run) {
  if (!run) {
    if (isActive()) stopRequested_.store(1);
    return 0;
  }
  if (isActive()) return 0;
  // The reset comes before run(), so the new thread's body begins with the fields already reset.
  resetForStart();
  return thread().run();
}

bool R7test::statusChanged(QNTastr& text) {
  text = status();
  if (text == lastStatus_) return false;
  lastStatus_ = QNTastr(text.text());
  return true;
}

bool R7test::pause(int64_t us) const {
  (void)QNFptsleepUs(us);
  return stopRequested();
}
