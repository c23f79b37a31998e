#include "QNFTlib/thread/QNTthread.h"

#include <sched.h>

#include <cstdlib>

QNTthread::~QNTthread() {
  if (state_ == kRunning) std::exit(-1);
  const pthread_t w = worker_;
  if (w != 0 && pthread_equal(w, pthread_self())) return;
  while (inWorker_.load(std::memory_order_acquire)) sched_yield();
}

int QNTthread::start() {
  int32_t expected = state_;
  if (expected == kRunning || !state_.compare_exchange_strong(expected, kRunning)) return -1;
  inWorker_ = true;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &workerRoutine, this) != 0) {
    inWorker_ = false;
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
  self->worker_ = pthread_self();
  self->body(&self->stopRequest_);
  const bool autoDelete = self->autoDelete_;
  self->state_ = kFinished;
  self->finished();
  if (autoDelete) {
    delete self;
  } else {
    self->inWorker_.store(false, std::memory_order_release);
  }
  return nullptr;
}
