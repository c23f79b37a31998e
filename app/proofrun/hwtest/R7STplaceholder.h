// A hardware test whose checks this build does not carry yet: its thread ends at once
// and its status stays "Not running", so the runner treats it as a test that never
// passes. The USB and AES/EBU tests stand on it.
#pragma once

#include <atomic>

#include "QNFTlib/thread/QNTpthreadT.h"
#include "proofrun/hwtest/R7test.h"

class R7STplaceholder : public R7test {
 public:
  R7STplaceholder() { thread_.point(this, &R7STplaceholder::body); }
  QNTastr status() override { return "Not running"; }
  // Whether the thread has run.
  bool ran() const { return ran_.load(); }

 protected:
  QNTpthreadBase& thread() override { return thread_; }

 private:
  void body() { ran_.store(true); }

  std::atomic<bool> ran_{false};
  QNTpthreadT<R7STplaceholder> thread_;
};

class R7STusb : public R7STplaceholder {};

class R7STaesebu : public R7STplaceholder {
 public:
  // The text the test keeps for the runner: empty until its thread has run.
  QNTastr statusCopy() { return ran() ? status() : QNTastr(); }
};
