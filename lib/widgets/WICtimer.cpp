/*
 * Runs timers from one list sorted by deadline, so that a single wake-up, armed for the head,
 * serves them all. A start goes to the process-wide host, which links the timer in and arms. The
 * wake-up comes back through fire, which unlinks each due timer before calling it. Timers and
 * hosts point at each other, so each destructor clears the pointers the other side still holds.
 */
#include "widgets/WICtimer.h"

#include "QNFTlib/base/QNFtickUs.h"

namespace {

WICtimerHostBase* gProcessHost = nullptr;

}  // namespace

void WICtimer::onTimer(uint64_t /*now*/) {
  if (agent != nullptr) agent->onTimer(this);
}

WICtimer::~WICtimer() {
  if (host_ != nullptr) host_->unlink(this);
  if (firingHost_ != nullptr && firingHost_->firing_ == this) firingHost_->firing_ = nullptr;
}

void WICtimer::start(int32_t periodMs) {
  if (gProcessHost != nullptr) gProcessHost->schedule(this, periodMs);
}

WICtimerHostBase::WICtimerHostBase() {
  if (gProcessHost == nullptr) gProcessHost = this;
}

WICtimerHostBase::~WICtimerHostBase() {
  while (head_ != nullptr) {
    WICtimer* t = head_;
    unlink(t);
    t->deadline_ = 0;
  }
  if (firing_ != nullptr) firing_->firingHost_ = nullptr;
  // Timers stopped after the host is gone (windows ending after the loop) must not reach it.
  if (gProcessHost == this) gProcessHost = nullptr;
}

WICtimerHostBase* WICtimerHostBase::processHost() { return gProcessHost; }

void WICtimerHostBase::replaceProcessHostForTest(WICtimerHostBase* host) { gProcessHost = host; }

bool WICtimerHostBase::holds(const WICtimer* timer) const {
  for (const WICtimer* t = head_; t != nullptr; t = t->next_) {
    if (t == timer) return true;
  }
  return false;
}

// Equal deadlines put the newcomer first: with 10, 20, 20 in the list, another 20 lands right
// after the 10.
void WICtimerHostBase::insert(WICtimer* timer, uint64_t deadline) {
  timer->host_ = this;
  timer->deadline_ = deadline;
  WICtimer* before = head_;
  WICtimer* after = nullptr;
  while (before != nullptr && before->deadline_ < deadline) {
    after = before;
    before = before->next_;
  }
  timer->previous_ = after;
  timer->next_ = before;
  if (after != nullptr) {
    after->next_ = timer;
  } else {
    head_ = timer;
  }
  if (before != nullptr) before->previous_ = timer;
}

void WICtimerHostBase::unlink(WICtimer* timer) {
  if (timer->previous_ != nullptr) {
    timer->previous_->next_ = timer->next_;
  } else if (head_ == timer) {
    // A timer without a predecessor is either the head or in no list; the test keeps head_ intact
    // in the second case.
    head_ = timer->next_;
  }
  if (timer->next_ != nullptr) timer->next_->previous_ = timer->previous_;
  timer->next_ = timer->previous_ = nullptr;
  timer->host_ = nullptr;
}

void WICtimerHostBase::schedule(WICtimer* timer, int32_t periodMs) {
  if (timer == firing_) {
    // The running timer is already out of the list, so its period is only noted here and fire
    // links it in again after the callback.
    if (periodMs > 0) rearmPeriod_ = periodMs;
    return;
  }
  if (holds(timer)) {
    unlink(timer);
    timer->deadline_ = 0;
  } else if (timer->host_ != nullptr) {
    timer->host_->unlink(timer);  // scheduled in another host: never in two lists
    timer->deadline_ = 0;
  }
  if (periodMs <= 0) {
    if (head_ != nullptr) armAt(head_->deadline_);
    return;
  }
  insert(timer, now() + static_cast<uint64_t>(periodMs));
  armAt(head_->deadline_);
}

void WICtimerHostBase::fire(uint64_t now) {
  while (WICtimer* timer = head_) {
    // A wake-up that comes too early, say because the timer it was armed for was stopped, runs
    // nothing and just arms again.
    if (timer->deadline_ > now) {
      armAt(timer->deadline_);
      return;
    }
    unlink(timer);
    firing_ = timer;
    rearmPeriod_ = 0;
    timer->firingHost_ = this;
    timer->onTimer(now);
    // A timer destroyed in its callback cleared firing_ from its destructor.
    if (firing_ != timer) continue;
    firing_ = nullptr;
    timer->firingHost_ = nullptr;
    timer->deadline_ = 0;
    // Counts from the time passed to fire, not from the callback's end: fired at 1000 with period
    // 50, it is due at 1050.
    if (rearmPeriod_ > 0) insert(timer, now + static_cast<uint64_t>(rearmPeriod_));
  }
}

WICtimerHost1::~WICtimerHost1() { cancel(); }

uint64_t WICtimerHost1::now() { return static_cast<uint64_t>(QNFtickUs() / 1000); }

void WICtimerHost1::armAt(uint64_t deadline) { setDeadline(static_cast<int64_t>(deadline * 1000)); }

int64_t WICtimerHost1::onTimer(int64_t nowUs) {
  fire(static_cast<uint64_t>(nowUs / 1000));
  return 0;
}
