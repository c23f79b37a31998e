/*
 * Adds up the time of separate runs: starting notes the clock, stopping adds the run to the total,
 * and reading includes an unfinished run without ending it. The destructor stops the watch before
 * adding to the caller's counter, so that counter must outlive the watch.
 */
#include "QNFTlib/time/QNTstopwatch.h"

#include "QNFTlib/base/QNFtickUs.h"

QNTstopwatch::QNTstopwatch(bool startNow, QNTusClock clock) : clock_(clock) {
  if (startNow) start();
}

QNTstopwatch::QNTstopwatch(int64_t* target, bool startNow, QNTusClock clock)
    : target_(target), clock_(clock) {
  if (startNow) start();
}

QNTstopwatch::QNTstopwatch(int64_t initialElapsed, bool startNow, QNTusClock clock)
    : elapsed_(initialElapsed), clock_(clock) {
  if (startNow) start();
}

QNTstopwatch::~QNTstopwatch() {
  stop();
  if (target_ != nullptr) *target_ += elapsed_;
}

int64_t QNTstopwatch::now() const { return clock_ != nullptr ? clock_() : QNFtickUs(); }

void QNTstopwatch::start() {
  if (running_ != 0) return;
  running_ = 1;
  startTime_ = now();
}

void QNTstopwatch::stop() {
  if (running_ == 0) return;
  elapsed_ += now() - startTime_;
  running_ = 0;
}

void QNTstopwatch::reset() {
  elapsed_ = 0;
  // The open run's past must go as well, so it begins again here.
  if (running_ != 0) startTime_ = now();
}

int64_t QNTstopwatch::read() const {
  return running_ != 0 ? elapsed_ + (now() - startTime_) : elapsed_;
}

QNTmaxInterval::QNTmaxInterval(QNTusClock clock) : clock_(clock) { last_ = now(); }

int64_t QNTmaxInterval::now() const { return clock_ != nullptr ? clock_() : QNFtickUs(); }

// The maximum stays; the next gap is measured from here.
void QNTmaxInterval::restart() { last_ = now(); }

bool QNTmaxInterval::tick() {
  const int64_t t = now();
  const int64_t gap = t - last_;
  last_ = t;
  if (gap <= maxGap_) return false;
  maxGap_ = gap;
  return true;
}
