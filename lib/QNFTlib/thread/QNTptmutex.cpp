/*
 * Wraps a recursive pthread mutex with bookkeeping: after each successful lock, acquired() records
 * the caller's registry object and raises depth_, and release() takes that back before the real
 * unlock. While a call may block, the thread's waitingFor_ points to this mutex, so diagnostics
 * can see what it waits for.
 */
#include "QNFTlib/thread/QNTptmutex.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/thread/QNTpthreadBase.h"

QNTptmutex::QNTptmutex(const char* name) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
  name_[0] = '\0';
  if (name && *name) {
    setName(name);
  } else {
    std::snprintf(name_, sizeof name_, "MU-%d", QNFptnextMutexNumber());
  }
}

QNTptmutex::~QNTptmutex() { pthread_mutex_destroy(&mutex_); }

void QNTptmutex::acquired(QNTpthreadBase* self) {
  owner_ = self;
  ++depth_;
}

int QNTptmutex::lock() {
  QNTpthreadBase* self = QNFptcurrent(true);
  self->waitingFor_ = this;
  const int rc = pthread_mutex_lock(&mutex_);
  if (rc == 0) acquired(self);
  self->waitingFor_ = nullptr;
  return rc;
}

int QNTptmutex::setLocked(bool on) { return on ? lock() : release(); }

int QNTptmutex::lockTimeout(int64_t us) {
  QNTpthreadBase* self = QNFptcurrent(true);
  if (us <= 0) {
    if (pthread_mutex_trylock(&mutex_) != 0) return 0;
    acquired(self);
    self->waitingFor_ = nullptr;
    return 1;
  }
  // pthread_mutex_timedlock() expects an absolute wall-clock time, not a duration. A deadline of
  // 5250000 us becomes 5 s and 250000000 ns.
  const int64_t deadline = QNFptnowUs() + us;
  const timespec until{static_cast<time_t>(deadline / 1000000),
                       static_cast<long>(deadline % 1000000 * 1000)};
  self->waitingFor_ = this;
  const int rc = pthread_mutex_timedlock(&mutex_, &until);
  self->waitingFor_ = nullptr;
  if (rc != 0) return 0;
  acquired(self);
  return 1;
}

int QNTptmutex::release() {
  QNTpthreadBase* self = QNFptcurrent(true);
  if (owner_ != self) QNFfatalExit("QNTptmutex::release(): Only owner can release mutex!");
  // The owner is cleared before the unlock, because afterwards another thread may already have
  // stored itself there. At depth 2 the first release only lowers the count to 1 and the owner
  // stays.
  if (--depth_ == 0) owner_ = nullptr;
  return pthread_mutex_unlock(&mutex_);
}

const char* QNTptmutex::ownerName(const char* fallback) const {
  const QNTpthreadBase* holder = owner_;
  return holder ? holder->name() : fallback;
}

void QNTptmutex::setName(const char* name) {
  std::strncpy(name_, name ? name : "", kNameSize - 1);
  name_[kNameSize - 1] = '\0';
}
