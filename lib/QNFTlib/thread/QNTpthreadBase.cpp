#include "QNFTlib/thread/QNTpthreadBase.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sched.h>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/thread/QNFptRegistry.h"

namespace {

// Guards a thread's start and end against the calls that act on its handle. run()
// holds it from the thread's creation until the handle is stored, and the new thread
// passes it before its body: the body may cancel, join or destroy its own object and
// needs the handle for that, and once the body runs the object may be gone, so run()
// must be done with it. A detached thread clears its handle under it as it leaves,
// so a handle read under it is one whose thread still exists and may be cancelled.
// Process-wide, so that it outlives every object.
constinit std::mutex lifeGate;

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
  if (isMainTask()) return;
  std::unique_lock<std::mutex> gate(lifeGate);
  const pthread_t h = handle_;
  if (h == 0) return;
  if (pthread_equal(h, pthread_self())) {
    if (!detached_) pthread_detach(h);
    QNFptsetCurrent(nullptr);
    return;
  }
  const bool detached = detached_;
  pthread_cancel(h);
  gate.unlock();
  if (detached) {
    awaitEnd();
  } else {
    pthread_join(h, nullptr);
  }
}

bool QNTpthreadBase::isMainTask() const { return this == QNFptmainObject(); }

void QNTpthreadBase::awaitEnd() {
  while (!left_.load(std::memory_order_acquire)) sched_yield();
}

// Runs on the thread when the body returns and when the thread is cancelled or ends
// itself; the store of left_ is its last access to the object.
void QNTpthreadBase::leaveThread() {
  const std::lock_guard<std::mutex> gate(lifeGate);
  finished_ = true;
  if (detached_) handle_ = 0;
  left_.store(true, std::memory_order_release);
}

void* QNTpthreadBase::startRoutine(void* object) {
  auto* self = static_cast<QNTpthreadBase*>(object);
  { const std::lock_guard<std::mutex> published(lifeGate); }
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
  const std::lock_guard<std::mutex> publishing(lifeGate);
  finished_ = false;
  detached_ = false;
  left_ = false;
  pthread_t thread;
  const int rc = pthread_create(&thread, nullptr, &startRoutine, this);
  if (rc != 0) {
    left_ = true;
    return rc;
  }
  handle_ = thread;
  return 0;
}

int QNTpthreadBase::cancel() {
  std::unique_lock<std::mutex> gate(lifeGate);
  const pthread_t h = handle_;
  if (h == 0) return -2;
  if (pthread_equal(h, pthread_self())) {
    gate.unlock();
    pthread_exit(nullptr);
  }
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
  const std::lock_guard<std::mutex> gate(lifeGate);
  const pthread_t h = handle_;
  if (h == 0) return -1;
  detached_ = true;
  const int rc = pthread_detach(h);
  // A thread that left before the flag was set left its handle in place.
  if (left_) handle_ = 0;
  return rc;
}

void QNTpthreadBase::setName(const char* name) {
  if (name && *name) copyName(name_, name);
}
