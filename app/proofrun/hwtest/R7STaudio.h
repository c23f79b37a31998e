// The analog audio test: through a loopback cable from the codec's outputs to its two
// inputs, it first wants silence (cable out), then waits for the loop while it switches
// the phantom power from one input to the other, then sweeps seven frequencies until
// four sweeps have passed at the level the loop gain promises. The input level (line,
// or microphone with its amplifier) follows the micBoost option.
//
// The PCM calls and the pauses can be handed in, so that a test runs the whole test
// without a sound card's real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/pcm/QNTalsaPCMbase.h"
#include "QNFTlib/pcm/QNTsampleBuf.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/thread/QNTpthreadT.h"
#include "proofrun/hwtest/R7test.h"

class R7STaudio : public R7test {
 public:
  using Sleep = void (*)(int64_t us);

  // States.
  static constexpr int kNoCpld = -5;
  static constexpr int kPcmConfigError = -3;
  static constexpr int kPcmOpenError = -2;
  static constexpr int kMixerError = -1;
  static constexpr int kNotRunning = 0;
  static constexpr int kSilence = 1;
  static constexpr int kLoopback = 3;
  static constexpr int kSweep = 4;
  static constexpr int kFinishing = 5;
  static constexpr int kPassed = 99;

  static constexpr unsigned kRate = 48000;
  static constexpr double kMicLoopGainDb = -6.74;
  static constexpr double kToleranceDb = 2.0;
  static constexpr int kSweepsNeeded = 4;
  static constexpr const char* kPcmDevice = "hw:0,0";
  static constexpr const char* kMixerCard = "default";

  explicit R7STaudio(bool micBoost, QNTpcmCalls& calls = QNTpcmCalls::real(),
                     QNTalsaSimple& alsa = QNTalsaSimple::real(), Sleep sleep = nullptr);
  QNTastr status() override;

  int state() const { return state_.load(); }
  double measured(int i) const { return measured_[i & 3].load(); }
  bool micBoost() const { return micBoost_; }
  // Bit 0 input channel 1, bit 1 channel 2: through the mixer, or the CPLD's switches on
  // the board with the AES/EBU interface.
  void setPhantom(bool on, uint32_t mask);
  void setMicBoost(bool on, uint32_t mask);

 protected:
  QNTpthreadBase& thread() override { return thread_; }
  void resetForStart() override;

 private:
  using Buffer = std::unique_ptr<QNTsampleBuf16>;

  void body();
  // The mixer, the input level and both PCMs: false (state set) when one is missing.
  bool prepare();
  // false when stopped.
  bool silenceAndLoopback();
  bool sweep();
  // Plays the buffer while recording; false when stopped.
  bool transfer(int64_t pauseUs, bool sweeping);
  void readAvailable(bool sweeping);
  void analyse(QNTsignalStats* stats) const {
    recordBuffer_->analyse(stats, static_cast<int>(recordBuffer_->position));
  }
  void switchesOff();
  void cleanUp();
  void setMeasured(double a, double b, double c, double d);
  void pause(int64_t us) const;

  CHmainCPLD cpld_;
  std::atomic<int32_t> state_{kNotRunning};
  const bool micBoost_;
  std::atomic<double> measured_[4] = {0.0, 0.0, 0.0, 0.0};
  QNTastrs statusPrinter_;
  bool aesBoard_ = false;
  QNTalsaCodecMixer mixer_;
  QNTalsaPCMplay play_;
  QNTalsaPCMreco recorder_;
  unsigned playChannels_ = 4;
  double loopGainDb_ = 0;
  Buffer playBuffer_;
  Buffer recordBuffer_;
  Sleep sleep_;
  QNTpthreadT<R7STaudio> thread_;
};
