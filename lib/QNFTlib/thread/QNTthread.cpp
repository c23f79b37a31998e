#include "QNFTlib/thread/QNTthread.h"

#include <cstdlib>
#include <sched.h>

namespace {

// The object whose worker routine the calling thread runs. A thread id would not do:
// the id of a worker that has ended is given to the next thread the process starts.
thread_local const QNTthread* ownObject = nullptr;

}  // namespace

// On its own worker (auto-delete) the object waits only for the other workers.
QNTthread::~QNTthread() {
  if (state_ == kRunning) std::exit(-1);
  const int self = ownObject == this ? 1 : 0;
  while (workersInside_.load(std::memory_order_acquire) > self) sched_yield();
}

int QNTthread::start() {
  int32_t expected = state_;
  if (expected == kRunning || !state_.compare_exchange_strong(expected, kRunning)) return -1;
  ++workersInside_;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &workerRoutine, this) != 0) {
    --workersInside_;
    state_ = kIdle;
    return -2;
  }
  pthread_detach(thread);
  return 0;
}

int QNTthread::startAutoDelete() {
  autoDelete_ = true;
  return start();
}

void* QNTthread::workerRoutine(void* object) {
  auto* self = static_cast<QNTthread*>(object);
  ownObject = self;
  self->body(&self->stopRequest_);
  const bool autoDelete = self->autoDelete_;
  self->state_ = kFinished;
  self->finished();
  if (autoDelete) {
    delete self;
  } else {
    self->workersInside_.fetch_sub(1, std::memory_order_release);
  }
  return nullptr;
}
