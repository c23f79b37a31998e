/*
 * Runs programTarget() on the thread and passes its code to the polling owner through result_.
 */
#include "QNFTlib/update/QNTvknSwUpdateThread.h"

#include <algorithm>

QNTvknSwUpdateThread::QNTvknSwUpdateThread() : QNTvknSwUpdate(), QNTpthreadBase(nullptr) {}

QNTvknSwUpdateThread::~QNTvknSwUpdateThread() { join(); }

int QNTvknSwUpdateThread::start(const char* target) {
  // The running thread reads the target: it must not change under it.
  if (handle() != 0 && !isFinished()) return -2;
  target_ = target;
  // Set before run(): afterwards it could overwrite a quick thread's result.
  result_ = kRunning;
  return run();
}

void QNTvknSwUpdateThread::body() { result_ = programTarget(target_.text()); }

int32_t QNTvknSwUpdateThread::percent() {
  const int32_t r = result_.load();
  // The engine reaches 100 with the last block, before read-back and sync.
  if (r == kRunning) return std::min(QNTvknSwUpdate::percent(), 99);
  join();
  return r == 0 ? 100 : r;
}
