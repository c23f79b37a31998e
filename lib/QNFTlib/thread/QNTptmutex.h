// A named recursive mutex that records its owner, so that only the thread holding it
// may release it and diagnostics can say who holds it. Only registered threads (the
// main thread after QNFptinit, threads started through QNTpthreadBase) may use it;
// misuse ends the process. Not a reader-writer lock or a condition variable.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

class QNTpthreadBase;

class QNTptmutex {
 public:
  static constexpr int kNameSize = 32;

  // A null or empty name draws the next "MU-%d".
  explicit QNTptmutex(const char* name = nullptr);
  ~QNTptmutex();
  QNTptmutex(const QNTptmutex&) = delete;
  QNTptmutex& operator=(const QNTptmutex&) = delete;

  // Blocks until held; the mutex library's result.
  int lock();
  // true: lock(); false: release().
  int setLocked(bool on);
  // 1 locked, 0 not; us of 0 or less tries once without waiting.
  int lockTimeout(int64_t us);
  // Only the owner may release; each lock() of a nested hold needs one release().
  int release();
  const char* ownerName(const char* fallback) const;
  QNTpthreadBase* owner() const { return owner_; }
  const char* name() const { return name_; }
  void setName(const char* name);

 private:
  void acquired(QNTpthreadBase* self);

  pthread_mutex_t mutex_;
  std::atomic<QNTpthreadBase*> owner_{nullptr};
  // Holds of the owner; written only while the mutex is held.
  int depth_ = 0;
  char name_[kNameSize];
};
