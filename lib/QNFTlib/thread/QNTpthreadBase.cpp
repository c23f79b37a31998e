#include "QNFTlib/thread/QNTpthreadBase.h"

#include <sched.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/thread/QNFptRegistry.h"

namespace {

// Held by run() from the thread's creation until its handle is stored, and passed by
// the new thread before its body: the body may cancel, join or destroy its own object
// and needs the handle for that, and once the body runs the object may be gone, so
// run() must be done with it. Process-wide, so that it outlives every object.
constinit std::mutex startGate;

void copyName(char* target, const char* name) {
  std::strncpy(target, name, QNTpthreadBase::kNameSize - 1);
  target[QNTpthreadBase::kNameSize - 1] = '\0';
}

}  // namespace

QNTpthreadBase::QNTpthreadBase(const char* name) {
  name_[kNameSize - 1] = '\0';
  if (name && *name) {
    copyName(name_, name);
  } else {
    std::snprintf(name_, sizeof name_, "PT-%d", QNFptnextThreadNumber());
  }
}

// The thread ends with its object still in place: cancelled and joined here (or, for
// a detached thread, awaited), so that no thread runs on freed memory. On its own
// thread the object lets go of the thread, which then ends when its body returns.
QNTpthreadBase::~QNTpthreadBase() {
  const pthread_t h = handle_;
  if (isMainTask() || h == 0) return;
  if (pthread_equal(h, pthread_self())) {
    if (!detached_) pthread_detach(h);
    QNFptsetCurrent(nullptr);
    return;
  }
  if (detached_) {
    if (!left_) pthread_cancel(h);
    awaitEnd();
    return;
  }
  pthread_cancel(h);
  pthread_join(h, nullptr);
}

bool QNTpthreadBase::isMainTask() const { return this == QNFptmainObject(); }

void QNTpthreadBase::awaitEnd() {
  while (!left_.load(std::memory_order_acquire)) sched_yield();
}

// Runs on the thread when the body returns and when the thread is cancelled or ends
// itself; the store of left_ is its last access to the object.
void QNTpthreadBase::leaveThread() {
  finished_ = true;
  if (detached_) handle_ = 0;
  left_.store(true, std::memory_order_release);
}

void* QNTpthreadBase::startRoutine(void* object) {
  auto* self = static_cast<QNTpthreadBase*>(object);
  { const std::lock_guard<std::mutex> published(startGate); }
  QNFptsetCurrent(self);
  // Also runs while a cancellation or pthread_exit unwinds the body; skipped when the
  // body destroyed the object, which then cleared this thread's registration.
  struct Tail {
    QNTpthreadBase* self;
    ~Tail() {
      if (QNFptcurrent(false) == self) self->leaveThread();
      QNFptsetCurrent(nullptr);
    }
  } tail{self};
  self->body();
  return nullptr;
}

int QNTpthreadBase::run() {
  if (handle_ != 0 && !finished_) return -2;
  if (isMainTask()) return 0;
  if (!QNFptisInitialised()) QNFfatalExit("QNTpthreadBase::run(): Main thread does not exist!");
  if (handle_ != 0 && !detached_) {
    pthread_join(handle_, nullptr);
    handle_ = 0;
  }
  finished_ = false;
  detached_ = false;
  left_ = false;
  pthread_t thread;
  const std::lock_guard<std::mutex> publishing(startGate);
  const int rc = pthread_create(&thread, nullptr, &startRoutine, this);
  if (rc != 0) {
    left_ = true;
    return rc;
  }
  handle_ = thread;
  return 0;
}

int QNTpthreadBase::cancel() {
  const pthread_t h = handle_;
  if (h == 0) return -2;
  if (pthread_equal(h, pthread_self())) pthread_exit(nullptr);
  return pthread_cancel(h);
}

void QNTpthreadBase::join() {
  const pthread_t h = handle_;
  if (h == 0 || isMainTask()) return;
  if (pthread_equal(h, pthread_self())) {
    finished_ = true;
    pthread_exit(nullptr);
  }
  if (pthread_join(h, nullptr) != 0) return;
  handle_ = 0;
  finished_ = true;
}

int QNTpthreadBase::detach() {
  const pthread_t h = handle_;
  if (h == 0) return -1;
  detached_ = true;
  const int rc = pthread_detach(h);
  // A body that returned before the flag was set left its handle in place.
  if (finished_) handle_ = 0;
  return rc;
}

void QNTpthreadBase::setName(const char* name) {
  if (name && *name) copyName(name_, name);
}
