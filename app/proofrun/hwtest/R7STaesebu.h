// The AES/EBU test of the boards with the digital audio interface: with the input first
// unplugged for 5 s, then a loopback cable from the output to the input, the receiver
// must hold its lock for 5 s at each of 32000, 44100 and 48000 Hz as the transmitter is
// programmed for them in turn. It sets the rate of the interface's PCM device and reads
// and writes its IEC958 control elements.
//
// The PCM calls and the pauses can be handed in; the 5 s are counted on the library's
// monotonic clock (QNFtickUs), so a test can run the whole test on a clock it moves.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/alsa/QNTalsaCtl.h"
#include "QNFTlib/pcm/QNTalsaPCMbase.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/thread/QNTpthreadT.h"
#include "QNFTlib/thread/QNTptmutex.h"
#include "proofrun/hwtest/R7test.h"

class R7STaesebu : public R7test {
 public:
  using Sleep = void (*)(int64_t us);

  // States.
  static constexpr int kUnplugged = 0;  // waiting for an input without lock
  static constexpr int kPassed = 4;     // states 1 to 3 wait for the lock at kRates[state - 1]

  static constexpr int kRates[3] = {32000, 44100, 48000};
  static constexpr int64_t kHoldUs = 5000000;
  static constexpr int64_t kPollUs = 100000;
  static constexpr const char* kPcmDevice = "hw:0,1";

  explicit R7STaesebu(QNTpcmCalls& calls = QNTpcmCalls::real(), Sleep sleep = nullptr);
  // The text the test thread last wrote, whole: empty before its first.
  QNTastr status() override;
  QNTastr statusCopy() { return status(); }
  int state() const { return state_.load(); }

 protected:
  QNTpthreadBase& thread() override { return thread_; }

 private:
  void body();
  // false when the transmitter could not be programmed for the start.
  bool startTransmitter();
  // One poll of the input; false when the test ends.
  bool pollUnplugged();
  bool pollLocked();
  // Starts the timer unless it runs: true once it has run for the 5 s.
  bool held();
  void advance();
  void setRate(int rate);
  void setStatus(const char* text);
  void setStatus(const char* head, int number, const char* tail);
  void pause(int64_t us) const;

  std::atomic<int32_t> state_{kUnplugged};
  QNTastrs statusPrinter_;
  QNTptmutex statusLock_;
  QNTalsaCtl ctl_;
  QNTalsaPCMreco capture_;
  QNTalsaPCMplay playback_;
  // The start of the 5 s on QNFtickUs; 0 while the timer does not run.
  int64_t timerStart_ = 0;
  bool timerRunning_ = false;
  // What the receiver last told.
  int receiverRate_ = 0;
  int channelRate_ = 0;
  int professional_ = 0;
  int lock_ = 0;
  Sleep sleep_;
  QNTpthreadT<R7STaesebu> thread_;
};
