// Playback and capture through ALSA's PCM interface for test programs: a device opened
// non-blocking, configured with one call, and frames moved between it and the sample
// buffers without ever waiting in the wrapper (the caller repeats after a pause and
// prepares the device again after an under- or overrun). Not for the codec's realtime
// audio path. One thread uses an object. Codes: QNTpcmErrors.h.
#pragma once

#include <cstdint>

#include "QNFTlib/pcm/QNTpcmCalls.h"

class QNTsampleBuf16;
class QNTsampleBuf32;

class QNTalsaPCMbase {
 public:
  // Sample format codes of configure.
  static constexpr int kS16 = 0;
  static constexpr int kS24in32 = 1;
  static constexpr int kS32 = 2;
  static constexpr int kFloat = 3;

  explicit QNTalsaPCMbase(QNTpcmCalls& calls = QNTpcmCalls::real()) : calls_(calls) {}
  virtual ~QNTalsaPCMbase();
  QNTalsaPCMbase(const QNTalsaPCMbase&) = delete;
  QNTalsaPCMbase& operator=(const QNTalsaPCMbase&) = delete;

  // Opens the device non-blocking (closing a previous one): 0, kBadArgument for an
  // empty or missing name, kBusy, kOpenFailed.
  int open(const char* device);
  void close();
  int setBlocking(bool on);
  // latencyMs: the device buffer's length. 0, kNotOpen, kBadFormat, kCallFailed.
  int configure(unsigned rate, unsigned channels, bool resample, unsigned latencyMs, int format);
  int latencyMs() const;
  // Only the sample rate, the one nearest to rate: 0, kNotOpen, kCallFailed.
  int setRateNear(unsigned rate);
  // The ALSA result; a failure is printed with ALSA's text.
  int prepare();
  int drain();
  int start();
  // Frames moved, 0 when the device takes or has nothing now, else a code.
  long writeFrames(const void* frames, long count);
  long recordFrames(void* frames, long count);
  // Moves the buffer's frames from its position to its length: the frames still left
  // (0 when none were left), kUnderrun, kNotOpen or kCallFailed.
  long write16(QNTsampleBuf16& buffer);
  long write32(QNTsampleBuf32& buffer);
  long read16(QNTsampleBuf16& buffer);
  long read32(QNTsampleBuf32& buffer);

  bool isOpen() const { return pcm_ != nullptr; }
  bool blocking() const { return blocking_ != 0; }
  uint32_t bufferFrames() const { return bufferFrames_; }
  uint32_t rate() const { return rate_; }
  uint32_t channels() const { return channels_; }

 protected:
  virtual int openStream(const char* device, bool nonBlocking, QNTpcmCalls::Handle* pcm) = 0;
  QNTpcmCalls& calls_;

 private:
  // One transfer of the frames from position to length of a buffer's samples.
  template <class Buffer>
  long move(Buffer& buffer, bool play);
  void report(const char* what, int code);

  uint8_t blocking_ = 0;
  uint32_t bufferFrames_ = 0;
  uint32_t rate_ = 0;
  uint32_t channels_ = 0;
  QNTpcmCalls::Handle pcm_ = nullptr;
};

class QNTalsaPCMplay : public QNTalsaPCMbase {
 public:
  using QNTalsaPCMbase::QNTalsaPCMbase;
  ~QNTalsaPCMplay() override { close(); }

 protected:
  int openStream(const char* device, bool nonBlocking, QNTpcmCalls::Handle* pcm) override {
    return calls_.open(pcm, device, false, nonBlocking);
  }
};

class QNTalsaPCMreco : public QNTalsaPCMbase {
 public:
  using QNTalsaPCMbase::QNTalsaPCMbase;
  ~QNTalsaPCMreco() override { close(); }

 protected:
  int openStream(const char* device, bool nonBlocking, QNTpcmCalls::Handle* pcm) override {
    return calls_.open(pcm, device, true, nonBlocking);
  }
};
