// The common protocol of the self-test's hardware tests: each runs its body in a thread
// of its own, reports its progress as a short status text that the runner polls, and
// ends when its body ends or when the runner asks it to stop. Not a scheduler: the
// runner starts each test once.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/thread/QNTpthreadBase.h"

class R7test {
 public:
  virtual ~R7test() = default;
  R7test() = default;
  R7test(const R7test&) = delete;
  R7test& operator=(const R7test&) = delete;

  // true: starts the thread unless it is active (then 0 and nothing else); false: asks
  // an active thread to stop. The thread library's result, 0 when nothing was started.
  int start(bool run);
  // Waits for the thread's end.
  void join() { thread().join(); }
  virtual QNTastr status() = 0;
  // Fills text with status(): false when it is the text of the last call.
  bool statusChanged(QNTastr& text);

  // The thread was started and has not ended yet.
  bool isActive();
  bool stopRequested() const { return stopRequested_.load() != 0; }

 protected:
  virtual QNTpthreadBase& thread() = 0;
  // The test's own fields that a start resets.
  virtual void resetForStart() {}
  // Sleeps for us microseconds, then says whether a stop was requested.
  bool pause(int64_t us) const;

 private:
  QNTastr lastStatus_;
  std::atomic<uint8_t> stopRequested_{0};
};
