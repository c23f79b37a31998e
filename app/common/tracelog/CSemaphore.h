// A named recursive lock: the thread that holds it may take it again. Serialises the
// status client's browse data and the log server's store. Not copyable.
#pragma once

#include <pthread.h>

class CSemaphore {
 public:
  static constexpr int kNameMax = 255;
  explicit CSemaphore(const char* name = nullptr);
  ~CSemaphore();
  CSemaphore(const CSemaphore&) = delete;
  CSemaphore& operator=(const CSemaphore&) = delete;

  void lock();
  void unlock();
  // True when the lock is held by another thread (it is then not taken).
  bool tryLock();
  // Destroys the mutex, unlocking and trying again while it is busy.
  void destroy();
  const char* name() const { return name_; }

 private:
  pthread_mutex_t mutex_;
  bool alive_ = false;
  char name_[kNameMax + 1];
};
