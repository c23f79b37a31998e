/*
 * Keeps one process-wide main task, a thread-local pointer to the calling thread's object and the
 * counters behind default names. QNFptinit publishes the static main object; until then
 * QNFptcurrent reports no thread, whatever the thread-local pointer holds. Other threads set their
 * own pointer through QNFptsetCurrent.
 */
#include "QNFTlib/thread/QNFptRegistry.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/thread/Maintask.h"

namespace {

constinit std::atomic<int> threadCounter{0};
constinit std::atomic<int> mutexCounter{0};
constinit std::atomic<bool> initialised{false};
constinit std::atomic<QNTpthreadBase*> mainTask{nullptr};
thread_local QNTpthreadBase* current = nullptr;

// Built during static initialisation like any unnamed thread object, after the
// counters above (which are constant-initialised).
Maintask theMaintask;

}  // namespace

// fetch_add returns the value before the increment, so numbering starts at 0 and concurrent
// callers get different numbers.
int QNFptnextThreadNumber() { return threadCounter.fetch_add(1); }
int QNFptnextMutexNumber() { return mutexCounter.fetch_add(1); }
bool QNFptisInitialised() { return initialised; }
void QNFptsetCurrent(QNTpthreadBase* object) { current = object; }
QNTpthreadBase* QNFptmainObject() { return &theMaintask; }

QNTpthreadBase* QNFptinit(const char* name) {
  // The exchange lets a single caller through to the setup, even when several arrive together.
  if (initialised.exchange(true)) return mainTask;
  mainTask = &theMaintask;
  current = &theMaintask;
  theMaintask.setName(name);
  return mainTask;
}

QNTpthreadBase* QNFptmain(bool mustExist) {
  QNTpthreadBase* task = mainTask;
  if (!task && mustExist) QNFfatalExit("QNFptmain(): Main thread doesn't exist!");
  return task;
}

QNTpthreadBase* QNFptcurrent(bool mustExist) {
  QNTpthreadBase* self = initialised ? current : nullptr;
  if (!self && mustExist) QNFfatalExit("QNFptcurrent(): Unknown thread!");
  return self;
}

const char* QNFptcurrentName(const char* fallback) {
  const QNTpthreadBase* self = QNFptcurrent(false);
  return self ? self->name() : fallback;
}
