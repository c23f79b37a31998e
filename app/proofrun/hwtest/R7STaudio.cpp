/*
 * Runs the audio test on its own thread: body() probes the CPLD, prepare() opens the mixer and
 * both PCMs, then silenceAndLoopback() and sweep() play tones and judge what comes back. Both
 * phases go through transfer(), which writes the play buffer and reads the recorder in one loop,
 * before analyse() works on the recorded part. Results leave the thread through state_ and
 * measured_, atomics that status() turns into text. After the CPLD is found, a stop or an error
 * ends in cleanUp(), while a pass does its own closing.
 */
#include "proofrun/hwtest/R7STaudio.h"

#include <cmath>
#include <cstdio>

#include "QNFTlib/pcm/QNTpcmErrors.h"
#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "platform/audio/AlsaCard.h"

namespace {

constexpr double kSweepHz[] = {25, 100, 500, 1000, 5000, 12000, 19000};
constexpr double kProbeLevelDb = -18;  // the tone of the silence and loopback phases
constexpr double kSweepLevelDb = -6;
constexpr double kSineRmsDb = -3.0103;  // RMS of a sine against its peak
// Added to a level in dB, so that 0 or less passes: an RMS of -80 dB gives -2 and passes, -70 dB
// gives 8 and fails.
constexpr double kSilenceMarginDb = 78;
constexpr double kDcMarginDb = 45;
constexpr double kLoopbackMarginDb = 14;  // below the nominal swing still counts as looped
constexpr int kWarmUpCycles = 5;
constexpr int kSilentChecksNeeded = 8;
constexpr int64_t kProbePauseUs = 50000;
constexpr int64_t kSweepPauseUs = 20000;
constexpr uint32_t kBothInputs = 3;
constexpr uint32_t kAllOutputs = ~0u;

void printLine(const char* text) { QNTstdPrint << QNmLock << text << QNmEnd; }

}  // namespace

R7STaudio::R7STaudio(bool micBoost, QNTpcmCalls& calls, QNTalsaSimple& alsa, Sleep sleep)
    : micBoost_(micBoost), mixer_(alsa), play_(calls), recorder_(calls), sleep_(sleep) {
  thread_.point(this, &R7STaudio::body);
}

// silenceAndLoopback() picks its phase from state_, so a run has to begin at kSilence. The zeros
// are what status() shows until the first judged cycle.
void R7STaudio::resetForStart() {
  setMeasured(0, 0, 0, 0);
  state_.store(kSilence);
}

void R7STaudio::setMeasured(double a, double b, double c, double d) {
  measured_[0].store(a);
  measured_[1].store(b);
  measured_[2].store(c);
  measured_[3].store(d);
}

void R7STaudio::pause(int64_t us) const {
  if (sleep_ != nullptr) {
    sleep_(us);
  } else {
    (void)QNFptsleepUs(us);
  }
}

void R7STaudio::setPhantom(bool on, uint32_t mask) {
  if (!aesBoard_) {
    (void)mixer_.setPhantom(on, mask);  // a mixer error shows in the levels measured
    return;
  }
  // On this board the CPLD switches the inputs, phantom through setOutputBitHigh() and boost
  // through setOutputBit(), with the same channel number. Mask 2 gives 0 for channel 0 and 1 for
  // channel 1, so only the second input changes.
  for (int channel = 0; channel < 2; ++channel) {
    if ((mask >> channel & 1) != 0) cpld_.cpld()->setOutputBitHigh(channel, on);
  }
}

void R7STaudio::setMicBoost(bool on, uint32_t mask) {
  if (!aesBoard_) {
    (void)mixer_.setMicBoost(on, mask);
    return;
  }
  for (int channel = 0; channel < 2; ++channel) {
    if ((mask >> channel & 1) != 0) cpld_.cpld()->setOutputBit(channel, on);
  }
}

void R7STaudio::switchesOff() {
  setPhantom(false, kBothInputs);
  setMicBoost(false, kBothInputs);
  (void)mixer_.setLineInVolume(mixer_.lineInDefault(), kBothInputs);
}

// Serves the early ends once the CPLD was found, so it also runs when prepare() got only part of
// the way and the buffers are still empty. It leaves state_ alone, and status() goes on showing
// the error or the phase reached.
void R7STaudio::cleanUp() {
  switchesOff();
  playBuffer_.reset();
  recordBuffer_.reset();
  play_.close();
  recorder_.close();
}

bool R7STaudio::prepare() {
  // Has to come first: the mixer is opened for this board type, and setPhantom() and setMicBoost()
  // choose between mixer and CPLD by it.
  aesBoard_ = cpld_.type == 2;
  QNTstdPrint << QNmLock << "AES/EBU hardware detected: " << (aesBoard_ ? '1' : '0') << QNmEnd;
  if (mixer_.open(aesBoard_, platform::alsaCard(kMixerCard).c_str()) != 0) {
    state_.store(kMixerError);
    return false;
  }
  // The levels set here show in what is measured, so their results are not checked.
  (void)mixer_.setDefaults();
  (void)mixer_.setHeadphoneLevel(100, kBothInputs);
  (void)mixer_.setLineInVolume(mixer_.lineInDefault(), kBothInputs);
  (void)mixer_.setOutlevel(QNTalsaCodecMixer::maxOutlevel(), kBothInputs);
  char line[96];
  if (!micBoost_) {
    setMicBoost(false, kBothInputs);
    loopGainDb_ = 0.0;
    printLine("Line input level selected.");
  } else {
    setMicBoost(true, kBothInputs);
    (void)mixer_.setLineInVolume(aesBoard_ ? 48 : 8, kBothInputs);
    loopGainDb_ = kMicLoopGainDb;
    std::snprintf(line, sizeof line, "Microphone input level selected, loop gain = %g dB",
                  loopGainDb_);
    printLine(line);
  }
  const std::string device = platform::alsaCard(kPcmDevice);
  if (play_.open(device.c_str()) != 0 || recorder_.open(device.c_str()) != 0) {
    state_.store(kPcmOpenError);
    return false;
  }
  playChannels_ = aesBoard_ ? 6 : 4;
  const unsigned latencyMs = aesBoard_ ? 100 : 200;
  if (play_.configure(kRate, playChannels_, false, latencyMs, QNTalsaPCMbase::kS16) != 0 ||
      recorder_.configure(kRate, 2, false, latencyMs, QNTalsaPCMbase::kS16) != 0) {
    state_.store(kPcmConfigError);
    return false;
  }
  playBuffer_ = std::make_unique<QNTsampleBuf16>(kRate, playChannels_, 1000);
  recordBuffer_ = std::make_unique<QNTsampleBuf16>(kRate, 2, 1200);
  setPhantom(false, kBothInputs);
  return true;
}

void R7STaudio::body() {
  if (cpld_.probe() != 0) {
    state_.store(kNoCpld);
    return;
  }
  // A test that ends early leaves the inputs as it found them too.
  if (prepare() && silenceAndLoopback() && sweep()) return;
  cleanUp();
}

// Reads until the buffer is full or the recorder has no more for now. A call that leaves position
// unchanged ends the loop, which would otherwise spin until new samples arrive. After an underrun
// the recorder is prepared again and the rest is left to the next call.
void R7STaudio::readAvailable(bool sweeping) {
  QNTsampleBuf16& rec = *recordBuffer_;
  while (rec.position < rec.length) {
    const uint32_t before = rec.position;
    const long left = recorder_.read16(rec);
    if (left == QNNpcmError::kUnderrun) {
      if (sweeping) printLine("!!!!! UNDERRUN - Recorder restart !!!!!\r");
      (void)recorder_.prepare();
      return;
    }
    if (left < 0 || rec.position == before) return;
  }
}

// Each round writes what the device takes, reads the recorder, then pauses, so recording keeps
// pace with playback. A result above 0 means samples remain. A stop is looked for only after such
// a pause; the return is true once the buffer is written or another error cuts it short.
bool R7STaudio::transfer(int64_t pauseUs, bool sweeping) {
  for (;;) {
    long left = play_.write16(*playBuffer_);
    if (left == QNNpcmError::kUnderrun) {
      printLine(sweeping ? "!!!!! UNDERRUN - Playout restart !!!!!\r" : "Playout restart!\r");
      (void)play_.prepare();
      left = play_.write16(*playBuffer_);
    }
    readAvailable(sweeping);
    if (left > 0 || left == QNNpcmError::kUnderrun) {
      pause(pauseUs);
      if (stopRequested()) return false;
      continue;
    }
    // Nothing left, or an error that ends this buffer early.
    return true;
  }
}

bool R7STaudio::silenceAndLoopback() {
  // Line input: 0 - 18 = -18 dB, which puts the loop threshold at -18 - 14 = -32 dB. Microphone
  // input: -24.74 and -38.74 dB.
  const double swing = loopGainDb_ - 18;
  double phase = 0;
  int passes = 0;
  int analysis = 0;
  bool phantomOnFirst = true;
  for (int cycle = 0;; ++cycle) {
    playBuffer_->sine(1000, kProbeLevelDb, phase, kAllOutputs);
    if (!transfer(kProbePauseUs, false)) return false;
    // Cycles 0 to 4 only play and record. With eight passes in a row needed, the loopback phase
    // can begin no earlier than the end of cycle 12.
    if (cycle >= kWarmUpCycles) {
      QNTsignalStats stats[2];
      analyse(stats);
      if (state_.load() == kSilence) {
        char line[160];
        std::snprintf(line, sizeof line, "Silence: RMS=%7.1f%7.1f, Swing=%7.1f%7.1f, DC=%7.1f%7.1f",
                      QNFampToDb(stats[0].acRms), QNFampToDb(stats[1].acRms),
                      QNFampToDb(stats[0].swing), QNFampToDb(stats[1].swing),
                      QNFampToDb(std::fabs(stats[0].dc)), QNFampToDb(std::fabs(stats[1].dc)));
        printLine(line);
        const double m[4] = {QNFampToDb(stats[0].acRms) + kSilenceMarginDb,
                             QNFampToDb(stats[1].acRms) + kSilenceMarginDb,
                             QNFampToDb(std::fabs(stats[0].dc)) + kDcMarginDb,
                             QNFampToDb(std::fabs(stats[1].dc)) + kDcMarginDb};
        setMeasured(m[0], m[1], m[2], m[3]);
        if (m[0] <= 0 && m[1] <= 0 && m[2] <= 0 && m[3] <= 0) {
          if (++passes >= kSilentChecksNeeded) {
            setMeasured(0, 0, 0, 0);
            state_.store(kLoopback);
            printLine("Check for loopback audio");
            std::snprintf(line, sizeof line, "Nominal input swing = %g dB", swing);
            printLine(line);
          }
        } else {
          passes = 0;
        }
      } else {
        // Only every third cycle is judged. After a phantom switch two buffers go by first, so the
        // level judged comes from a cycle that began well after the switch.
        if (analysis == 2) {
          const double threshold = swing - kLoopbackMarginDb;
          if (QNFampToDb(stats[0].acRms) >= threshold && QNFampToDb(stats[1].acRms) >= threshold) {
            state_.store(kSweep);
            return true;
          }
          // Exactly one input is switched on by this pair of calls, and the next failed check
          // swaps them.
          setPhantom(phantomOnFirst, 1);
          setPhantom(!phantomOnFirst, 2);
          phantomOnFirst = !phantomOnFirst;
        }
        analysis = (analysis + 1) % 3;
      }
    }
    recordBuffer_->setLength(0);
  }
}

bool R7STaudio::sweep() {
  playBuffer_.reset();
  recordBuffer_.reset();
  printLine("Analyze loopback audio");
  playBuffer_ = std::make_unique<QNTsampleBuf16>(kRate, playChannels_, 2000);
  recordBuffer_ = std::make_unique<QNTsampleBuf16>(kRate, 2, 2200);
  // Line input: 0 - 6 - 3.0103 = -9.0103 dB, accepted from -11.0103 to -7.0103. With the
  // microphone amplifier it is -15.7503 dB.
  const double expected = loopGainDb_ + kSweepLevelDb + kSineRmsDb;
  measured_[2].store(kToleranceDb);
  char line[160];
  std::snprintf(line, sizeof line, "Output swing %g dB = RMS %g dB", kSweepLevelDb,
                kSweepLevelDb + kSineRmsDb);
  printLine(line);
  std::snprintf(line, sizeof line, "Expected input RMS = %g dB (%g .. %g)", expected,
                expected - kToleranceDb, expected + kToleranceDb);
  printLine(line);
  setPhantom(false, kBothInputs);
  int passedSweeps = 0;
  double phase = 0;
  for (;;) {
    bool allPassed = true;
    for (double hz : kSweepHz) {
      playBuffer_->sine(hz, kSweepLevelDb, phase, kAllOutputs);
      if (!transfer(kSweepPauseUs, true)) return false;
      QNTsignalStats stats[2];
      analyse(stats);
      double level[2];
      bool ok[2];
      for (int c = 0; c < 2; ++c) {
        level[c] = QNFampToDb(stats[c].acRms);
        measured_[c].store(level[c] - expected);
        ok[c] = level[c] >= expected - kToleranceDb && level[c] <= expected + kToleranceDb;
      }
      recordBuffer_->setLength(0);
      std::snprintf(line, sizeof line, "%5d Hz RMSdc expect = %g: RMSdc =  %8.2f  %8.2f%s%s",
                    static_cast<int>(hz), expected, level[0], level[1], ok[0] ? "   OK" : "  BAD",
                    ok[1] ? "   OK" : "  BAD");
      printLine(line);
      allPassed = allPassed && ok[0] && ok[1];
    }
    // A failed sweep does not reset the count.
    if (allPassed && ++passedSweeps >= kSweepsNeeded) break;
  }
  state_.store(kFinishing);
  playBuffer_.reset();
  recordBuffer_.reset();
  switchesOff();
  state_.store(kPassed);
  play_.close();
  recorder_.close();
  return true;
}

QNTastr R7STaudio::status() {
  statusPrinter_ = "";
  char number[32];
  const auto put = [&](double v) {
    std::snprintf(number, sizeof number, " %.1f", v);
    statusPrinter_ << number;
  };
  // The measured_ slots change meaning with the state: four distances to the limits in the silence
  // phase, two deviations from the expected level and the tolerance in the sweep.
  switch (state_.load()) {
    case kNoCpld: return "Motherboard CPLD not detected";
    case kPcmConfigError: return "ALSA PCM init error";
    case kPcmOpenError: return "ALSA PCM open error";
    case kMixerError: return "ALSA mixer error";
    case kNotRunning: return "Not running";
    case kSilence:
      statusPrinter_ << "Silence/DC";
      for (int i = 0; i < 4; ++i) put(measured_[i].load());
      break;
    case kLoopback: return "Voltages, loopback";
    case kSweep:
      statusPrinter_ << "Loop gain" << (micBoost_ ? "" : " (line)");
      put(measured_[0].load());
      put(measured_[1].load());
      statusPrinter_ << " (";
      put(measured_[2].load());
      statusPrinter_ << ")";
      break;
    case kFinishing: return "THD+N test";
    default: return "OK";
  }
  return QNTastr(statusPrinter_.text());
}
