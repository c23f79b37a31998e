// The parallel-port test: recognises the main CPLD, then runs the bit tester over the
// eight GPIO lines through the loop plug until ten runs in a row pass. Its status is
// the bit text of the last run, the CPLD's identification when it is not one the
// test knows, or "OK".
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/thread/QNTpthreadT.h"
#include "QNFTlib/thread/QNTptmutex.h"
#include "proofrun/hwtest/R7test.h"

class R7STparallel : public R7test {
 public:
  static constexpr int kNotRunning = 0;
  static constexpr int kRunning = 1;
  static constexpr int kPassed = 99;
  static constexpr int kCpldError = -1;
  static constexpr int kPassesNeeded = 10;
  static constexpr int64_t kRunPauseUs = 100000;
  static constexpr const char* kNoPortAccess = "port access refused";

  R7STparallel();
  QNTastr status() override;
  int state() const { return state_.load(); }

 protected:
  QNTpthreadBase& thread() override { return thread_; }
  void resetForStart() override { state_.store(kNotRunning); }

 private:
  void body();
  void setText(const char* text);
  // A CPLD the test knows: type 1 from version 3, type 2 from version 1, both below 240.
  static bool recognised(uint8_t type, uint8_t version);

  std::atomic<int32_t> state_{kNotRunning};
  QNTastr text_;
  QNTptmutex textLock_;
  QNTpthreadT<R7STparallel> thread_;
};
