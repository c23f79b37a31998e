/*
 * Drives one ALSA stream: open gets the handle through the subclass's openStream, configure fixes
 * format, rate and buffer, and the transfer calls then move frames and tell how far they got. A
 * null pcm_ marks the closed state, in which transfers answer kNotOpen. ALSA's negative results
 * are mostly turned into the wrapper's own codes, with -EAGAIN treated as "nothing moved yet" and
 * not as an error.
 */
#include "QNFTlib/pcm/QNTalsaPCMbase.h"

#include <cerrno>
#include <cstdio>

#include "QNFTlib/pcm/QNTpcmErrors.h"
#include "QNFTlib/pcm/QNTsampleBuf.h"

using namespace QNNpcmError;

QNTalsaPCMbase::~QNTalsaPCMbase() { close(); }

void QNTalsaPCMbase::report(const char* what, int code) {
  std::printf("%s %d: %s\r\n", what, code, calls_.errorText(code));
}

// The old device is closed before the name is checked, so a refused name also leaves the object
// closed.
int QNTalsaPCMbase::open(const char* device) {
  close();
  if (device == nullptr || *device == '\0') return kBadArgument;
  QNTpcmCalls::Handle pcm = nullptr;
  const int rc = openStream(device, true, &pcm);
  if (rc < 0 || pcm == nullptr) return rc == -EBUSY ? kBusy : kOpenFailed;
  pcm_ = pcm;
  // openStream was asked for non-blocking mode, so the flag must start at 0 to agree with the
  // device.
  blocking_ = 0;
  return 0;
}

void QNTalsaPCMbase::close() {
  if (pcm_ != nullptr) (void)calls_.close(pcm_);  // nothing is left to do on failure
  pcm_ = nullptr;
  blocking_ = 0;
  bufferFrames_ = 0;
  rate_ = 0;
  channels_ = 0;
}

int QNTalsaPCMbase::setBlocking(bool on) {
  // A closed object counts as non-blocking, so switching blocking off gives 0 even without a
  // device.
  if (blocking() == on) return 0;
  if (pcm_ == nullptr) return kNotOpen;
  if (calls_.nonblock(pcm_, !on) < 0) return kCallFailed;
  blocking_ = on ? 1 : 0;
  return 0;
}

int QNTalsaPCMbase::configure(unsigned rate, unsigned channels, bool resample, unsigned latencyMs,
                              int format) {
  if (pcm_ == nullptr) return kNotOpen;
  if (format < kS16 || format > kFloat) return kBadFormat;
  // ALSA takes the latency in microseconds: 500 ms is passed as 500000. A refused setup returns
  // here and keeps the earlier rate, channels and buffer size.
  if (calls_.setParams(pcm_, format, channels, rate, resample, latencyMs * 1000) < 0)
    return kCallFailed;
  unsigned long buffer = 0;
  unsigned long period = 0;
  (void)calls_.getParams(pcm_, &buffer, &period);  // the sizes stay 0 when it fails
  bufferFrames_ = static_cast<uint32_t>(buffer);
  rate_ = rate;
  channels_ = channels;
  return 0;
}

int QNTalsaPCMbase::setRateNear(unsigned rate) {
  if (pcm_ == nullptr) return kNotOpen;
  unsigned chosen = rate;
  if (calls_.setRateNear(pcm_, &chosen) < 0) return kCallFailed;
  // Keeps the rate ALSA chose, which can differ from the one asked for.
  rate_ = chosen;
  return 0;
}

int QNTalsaPCMbase::latencyMs() const {
  // 24000 buffer frames at 48000 Hz give 500 ms. The product is formed in 64 bits because frames *
  // 1000 would wrap in 32 bits from about 4.3 million frames.
  return rate_ == 0 ? 0 : static_cast<int>(uint64_t{bufferFrames_} * 1000 / rate_);
}

int QNTalsaPCMbase::prepare() {
  if (pcm_ == nullptr) return kNotOpen;
  const int rc = calls_.prepare(pcm_);
  if (rc < 0) report("snd_pcm_prepare()", rc);
  return rc;
}

int QNTalsaPCMbase::drain() {
  if (pcm_ == nullptr) return kNotOpen;
  // A non-blocking snd_pcm_drain would return -EAGAIN at once, so the device is made blocking for
  // the wait and switched back at the end. blocking_ itself is not touched.
  const bool wasNonBlocking = !blocking();
  if (wasNonBlocking) {
    if (const int rc = calls_.nonblock(pcm_, false); rc < 0) {
      report("snd_pcm_nonblock(0)", rc);
      return kCallFailed;
    }
  }
  if (const int rc = calls_.drain(pcm_); rc < 0) {
    report("snd_pcm_drain()", rc);
    return kCallFailed;
  }
  // Draining leaves the stream stopped; prepare makes it ready for further writes.
  if (const int rc = calls_.prepare(pcm_); rc < 0) {
    report("snd_pcm_prepare()", rc);
    return kCallFailed;
  }
  if (wasNonBlocking) {
    if (const int rc = calls_.nonblock(pcm_, true); rc < 0) {
      report("snd_pcm_nonblock(1)", rc);
      return kCallFailed;
    }
  }
  return 0;
}

int QNTalsaPCMbase::start() {
  if (pcm_ == nullptr) return kNotOpen;
  if (const int rc = calls_.start(pcm_); rc < 0) {
    report("start()", rc);
    return kCallFailed;
  }
  return 0;
}

long QNTalsaPCMbase::writeFrames(const void* frames, long count) {
  if (pcm_ == nullptr) return kNotOpen;
  if (count < 0 || frames == nullptr) return kBadArgument;
  const long n = calls_.writei(pcm_, frames, static_cast<unsigned long>(count));
  if (n >= 0) return n;
  // An underrun also ends up as kCallFailed here; only move() reports it as kUnderrun.
  return n == -EAGAIN ? 0 : kCallFailed;
}

long QNTalsaPCMbase::recordFrames(void* frames, long count) {
  if (pcm_ == nullptr) return kNotOpen;
  if (count < 1 || frames == nullptr) return kBadArgument;
  const long n = calls_.readi(pcm_, frames, static_cast<unsigned long>(count));
  if (n >= 0) return n;
  if (n == -EAGAIN) return 0;
  report("record()", static_cast<int>(n));
  return kCallFailed;
}

// ALSA counts in frames and the buffer is interleaved, so position 100 with 2 channels starts at
// sample 200. With 1000 frames left and 400 taken, position grows by 400 and the result is 600. On
// -EAGAIN or an error position stays put, so the same call can be repeated. The buffer's channel
// count and sample width must match those given to configure.
template <class Buffer>
long QNTalsaPCMbase::move(Buffer& buffer, bool play) {
  if (pcm_ == nullptr) return kNotOpen;
  const long left = static_cast<long>(buffer.length) - static_cast<long>(buffer.position);
  if (left < 1) return 0;
  auto* at = buffer.data() + static_cast<size_t>(buffer.position) * buffer.channels;
  const long n = play ? calls_.writei(pcm_, at, static_cast<unsigned long>(left))
                      : calls_.readi(pcm_, at, static_cast<unsigned long>(left));
  if (n >= 0) {
    buffer.position += static_cast<uint32_t>(n);
    return left - n;
  }
  if (n == -EAGAIN) return left;
  return n == -EPIPE ? kUnderrun : kCallFailed;
}

long QNTalsaPCMbase::write16(QNTsampleBuf16& buffer) { return move(buffer, true); }
long QNTalsaPCMbase::write32(QNTsampleBuf32& buffer) { return move(buffer, true); }
long QNTalsaPCMbase::read16(QNTsampleBuf16& buffer) { return move(buffer, false); }
long QNTalsaPCMbase::read32(QNTsampleBuf32& buffer) { return move(buffer, false); }
