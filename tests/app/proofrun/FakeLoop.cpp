/*
 * Passes samples from playback to capture through one queue with no clock, so what writei accepts
 * is readable as soon as it returns. writei tells a new buffer from the rest of an old one by its
 * address, and settles the tone and the cable state once for each buffer. lock_ guards the queue,
 * the tone counts and the opened names; the other counters are atomics.
 */
#include "FakeLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kTones[] = {25, 100, 500, 1000, 5000, 12000, 19000};
constexpr double kRate = 48000;

}  // namespace

int FakeLoop::open(Handle* pcm, const char* name, bool capture, bool) {
  std::lock_guard<std::mutex> guard(lock_);
  if (openError != 0) return openError;
  auto* stream = new Stream;
  stream->capture = capture;
  *pcm = stream;
  opened_ += opened_.empty() ? name : std::string(" ") + name;
  ++openDevices_;
  return 0;
}

int FakeLoop::close(Handle pcm) {
  delete static_cast<Stream*>(pcm);
  --openDevices_;
  return 0;
}

int FakeLoop::setParams(Handle pcm, int, unsigned channels, unsigned, bool, unsigned latencyUs) {
  if (paramsError != 0) return paramsError;
  auto* stream = static_cast<Stream*>(pcm);
  stream->channels = channels;
  if (!stream->capture) {
    playChannels_ = channels;
    latencyUs_ = latencyUs;
  }
  return 0;
}

// The sizes follow the latency of the playback stream set up last, whichever handle asks: 500000
// us gives 24000 frames and a period of 6000.
int FakeLoop::getParams(Handle, unsigned long* bufferFrames, unsigned long* periodFrames) {
  *bufferFrames = static_cast<unsigned long>(latencyUs_.load() * kRate / 1e6);
  *periodFrames = *bufferFrames / 4;
  return 0;
}

// Two sign changes of the first channel make one period: 500 of them in 24000 frames, half a
// second, give 500 Hz. The nearest tone is taken by frequency ratio; silence counts as 1 Hz and so
// yields 25.
int FakeLoop::toneOf(const int16_t* frames, unsigned long count, unsigned channels) {
  int crossings = 0;
  for (unsigned long i = 1; i < count; ++i) {
    if ((frames[(i - 1) * channels] < 0) != (frames[i * channels] < 0)) ++crossings;
  }
  const double hz = crossings / 2.0 / (count / kRate);
  int best = kTones[0];
  for (int t : kTones) {
    if (std::fabs(std::log(t / std::max(hz, 1.0))) < std::fabs(std::log(best / std::max(hz, 1.0))))
      best = t;
  }
  return best;
}

long FakeLoop::writei(Handle pcm, const void* frames, unsigned long count) {
  auto* stream = static_cast<Stream*>(pcm);
  const auto* samples = static_cast<const int16_t*>(frames);
  const unsigned long n = std::min(count, chunk);
  std::lock_guard<std::mutex> guard(lock_);
  if (samples != stream->next) {
    // A new buffer: its tone, and whether the cable is in while it plays.
    stream->hz = toneOf(samples, count, stream->channels);
    stream->n = tones_[stream->hz]++;
    stream->plugged = plugged(buffers_.load());
    ++buffers_;
  }
  // After a partial write the caller goes on at this address, which must not count as a new
  // buffer.
  stream->next = samples + n * stream->channels;
  const double gain = std::pow(10.0, gainDb(stream->hz, stream->n) / 20.0);
  for (unsigned long i = 0; i < n; ++i) {
    for (int c = 0; c < 2; ++c) {
      const double x = stream->plugged ? samples[i * stream->channels + c] * gain : 0.0;
      // The offset is added behind the cable, so it stays when unplugged; the clamp keeps a loud
      // sum within int16_t.
      const double y = std::clamp(std::round(x + dc * 32767.0), -32768.0, 32767.0);
      cable_.push_back(static_cast<int16_t>(y));
    }
  }
  return static_cast<long>(n);
}

long FakeLoop::readi(Handle, void* frames, unsigned long count) {
  std::lock_guard<std::mutex> guard(lock_);
  // A frame is two samples here, whatever channel count the stream was given.
  const unsigned long n = std::min<unsigned long>(count, cable_.size() / 2);
  if (n == 0) return -EAGAIN;
  auto* out = static_cast<int16_t*>(frames);
  std::copy_n(cable_.begin(), n * 2, out);
  cable_.erase(cable_.begin(), cable_.begin() + static_cast<long>(n * 2));
  return static_cast<long>(n);
}

int FakeLoop::buffersOf(int hz) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = tones_.find(hz);
  return it == tones_.end() ? 0 : it->second;
}

std::string FakeLoop::opened() const {
  std::lock_guard<std::mutex> guard(lock_);
  return opened_;
}
