/*
 * Wraps a recursive pthread mutex with a flag telling whether it exists, so that locking and
 * unlocking do nothing after destroy, and a second destroy, such as the destructor's, has no
 * effect.
 */
#include "app/common/tracelog/CSemaphore.h"

#include <cerrno>
#include <cstring>

CSemaphore::CSemaphore(const char* name) {
  std::strncpy(name_, name != nullptr ? name : "Semaphore", kNameMax);
  // strncpy writes no NUL when the name fills all 255 characters.
  name_[kNameMax] = '\0';
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  alive_ = pthread_mutex_init(&mutex_, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
}

CSemaphore::~CSemaphore() { destroy(); }

void CSemaphore::lock() {
  if (alive_) pthread_mutex_lock(&mutex_);
}

void CSemaphore::unlock() {
  if (alive_) pthread_mutex_unlock(&mutex_);
}

bool CSemaphore::tryLock() { return alive_ && pthread_mutex_trylock(&mutex_) == EBUSY; }

void CSemaphore::destroy() {
  if (!alive_) return;
  // Bounded: a recursive mutex held by this thread is released level by level.
  for (int attempt = 0; attempt < 1024; ++attempt) {
    // Held three levels deep by this thread, the mutex takes three unlocks before it can be
    // destroyed.
    const int rc = pthread_mutex_destroy(&mutex_);
    if (rc != EBUSY) break;
    pthread_mutex_unlock(&mutex_);
  }
  alive_ = false;
}
