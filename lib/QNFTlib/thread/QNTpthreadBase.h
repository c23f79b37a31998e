// A joinable thread with a name, known to the thread registry so that code can ask
// which thread it runs on (QNFptcurrent). Derive and implement body(). Not a worker
// pool or a task queue; for a detached worker that polls a stop flag see QNTthread.
//
// Destroying the object of a running thread from another thread cancels the thread
// and waits for its end, so the thread never outlives the memory it uses. The wait
// needs the body to reach a cancellation point (a blocking call, QNFptsleepUs); a
// derived class whose body uses its own members should join in its own destructor.
#pragma once

#include <atomic>
#include <pthread.h>

class QNTptmutex;

class QNTpthreadBase {
 public:
  static constexpr int kNameSize = 32;

  // A null or empty name draws the next "PT-%d".
  explicit QNTpthreadBase(const char* name = nullptr);
  QNTpthreadBase(const QNTpthreadBase&) = delete;
  QNTpthreadBase& operator=(const QNTpthreadBase&) = delete;
  virtual ~QNTpthreadBase();

  // -2 while a thread runs; 0 and nothing happens for the main task; else the thread
  // library's result of starting a joinable thread on body().
  int run();
  // -2 without a thread; from the object's own thread, the thread ends at once.
  int cancel();
  // Waits for the thread's end; from its own thread, ends it.
  void join();
  // -1 without a thread; else the thread library's result.
  int detach();
  // A null or empty name changes nothing.
  void setName(const char* name);

  const char* name() const { return name_; }
  bool isFinished() const { return finished_; }
  bool isDetached() const { return detached_; }
  pthread_t handle() const { return handle_; }
  // The mutex this thread is blocked on, for diagnostics.
  QNTptmutex* waitingFor() const { return waitingFor_; }

 protected:
  virtual void body() = 0;

 private:
  friend class QNTptmutex;
  static void* startRoutine(void* object);
  bool isMainTask() const;
  void leaveThread();
  void awaitEnd();

  std::atomic<pthread_t> handle_{0};
  char name_[kNameSize];
  std::atomic<bool> finished_{false};
  std::atomic<bool> detached_{false};
  std::atomic<QNTptmutex*> waitingFor_{nullptr};
  // Cleared at run(), set as the thread's last access to the object.
  std::atomic<bool> left_{true};
};
