// A light detached worker: body() runs on its own thread and returns once the owner
// asks it to stop (requestStop), or when its work is done. Not known to the thread
// registry (it may not use QNTptmutex); for a named, joinable thread see
// QNTpthreadBase.
//
// Destroying a running worker ends the process (status -1); destroying one whose body
// has returned waits until every worker has left the object (its finished() hook).
// That wait comes after a derived class's own members are gone, so a finished() hook
// that may still run while the object is destroyed must not use them.
#pragma once

#include <atomic>
#include <cstdint>

class QNTthread {
 public:
  enum State : int32_t { kIdle = 0, kRunning = 1, kFinished = 2 };

  QNTthread() = default;
  QNTthread(const QNTthread&) = delete;
  QNTthread& operator=(const QNTthread&) = delete;
  virtual ~QNTthread();

  // -1 while running; -2 when no thread could be created (the state stays idle); 0.
  int start();
  // As start(); the worker deletes the object when done (it must live on the heap).
  int startAutoDelete();
  void requestStop() { stopRequest_ = true; }
  int32_t state() const { return state_; }

 protected:
  // Polls *stopRequest and returns once it is true.
  virtual void body(const std::atomic<bool>* stopRequest) = 0;
  // Runs on the worker after body() returned and the state became finished.
  virtual void finished() {}

 private:
  static void* workerRoutine(void* object);

  std::atomic<int32_t> state_{kIdle};
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> autoDelete_{false};
  // Workers between start() and their last access to the object: a restarted object
  // can have a new worker while the previous one is still in its finished() hook.
  std::atomic<int> workersInside_{0};
};
