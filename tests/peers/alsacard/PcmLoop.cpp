// The PCM devices of the tests' sound card, an alsa-lib I/O plugin ("type qnloop",
// "device" 0 or 1). Device 0 is the codec's analog outputs with a loopback cable to its
// two inputs: 4 or 6 playback channels and 2 capture channels at 48000 Hz, 16-bit; the
// first two output channels reach the inputs through the cable (shared by every process
// of the unit root) with the gain, DC offset, noise and peaking filter the switches set.
// Device 1 is the AES/EBU interface: both directions at the rate its opener sets; what
// it plays goes nowhere and it records silence. Both run in real time from the monotonic
// clock, with a timer descriptor for poll().
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include "StandInCard.h"

namespace alsacard {
namespace {

// The cable's delay from an output to an input, in frames.
constexpr int64_t kCableDelay = 480;

// A peaking filter (the usual audio-equaliser biquad) on one input channel.
struct Peaking {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double hz = 0, db = 0, q = 0;

  void tune(double f, double gainDb, double quality, double rate) {
    if (f == hz && gainDb == db && quality == q) return;
    hz = f, db = gainDb, q = quality;
    if (f <= 0 || f >= rate / 2) {
      b0 = 1, b1 = b2 = a1 = a2 = 0;
      return;
    }
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2 * M_PI * f / rate;
    const double alpha = std::sin(w) / (2 * quality);
    const double a0 = 1 + alpha / a;
    b0 = (1 + alpha * a) / a0;
    b1 = -2 * std::cos(w) / a0;
    b2 = (1 - alpha * a) / a0;
    a1 = b1;
    a2 = (1 - alpha / a) / a0;
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

struct Loop {
  snd_pcm_ioplug_t io{};
  Card card;
  int device = 0;
  int timer = -1;
  std::vector<uint8_t> buffer;  // the device's ring of buffer_size frames
  size_t frameBytes = 0;
  bool running = false;
  int64_t startNs = 0;
  int64_t startFrame = 0;    // the first frame's moment on the cable clock
  snd_pcm_uframes_t hw = 0;  // frames played or recorded since the start
  Peaking filter[2];
  uint64_t noiseSeed = 0x9E3779B97F4A7C15ull;

  bool playback() const { return io.stream == SND_PCM_STREAM_PLAYBACK; }
  uint8_t* frame(snd_pcm_uframes_t position) {
    return buffer.data() + (position % io.buffer_size) * frameBytes;
  }
};

Loop* loopOf(snd_pcm_ioplug_t* io) { return static_cast<Loop*>(io->private_data); }

int16_t sampleOf(const uint8_t* frame, int channel) {
  int16_t s;
  std::memcpy(&s, frame + channel * 2, 2);
  return s;
}

// The frames of device 0 from position on leave the outputs at their moment on the cable.
void sendToCable(Loop& loop, snd_pcm_uframes_t position, snd_pcm_uframes_t count) {
  if (loop.device != 0) return;
  CardState& card = *loop.card.state();
  for (snd_pcm_uframes_t i = 0; i < count; ++i) {
    const int64_t moment = loop.startFrame + static_cast<int64_t>(position + i);
    CableFrame& slot = card.cable[static_cast<uint64_t>(moment) % kRingFrames];
    const uint8_t* f = loop.frame(position + i);
    slot.stamp.store(-1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.sample[0] = sampleOf(f, 0);
    slot.sample[1] = sampleOf(f, 1);
    slot.stamp.store(moment, std::memory_order_release);
  }
}

double noise(Loop& loop) {
  loop.noiseSeed ^= loop.noiseSeed << 13;
  loop.noiseSeed ^= loop.noiseSeed >> 7;
  loop.noiseSeed ^= loop.noiseSeed << 17;
  return static_cast<double>(loop.noiseSeed >> 11) / 9007199254740992.0 * 2 - 1;
}

// What the inputs of device 0 receive for the recorded frames from position on.
void receive(Loop& loop, snd_pcm_uframes_t position, snd_pcm_uframes_t count) {
  if (loop.device != 0) {
    for (snd_pcm_uframes_t i = 0; i < count; ++i)
      std::memset(loop.frame(position + i), 0, loop.frameBytes);
    return;
  }
  const Switches s = loop.card.switches();
  const double gain = std::pow(10.0, s.loopGainDb / 20.0);
  // Uniform noise of that RMS spans sqrt(3) times it either side.
  const double noiseSpan =
      s.loopNoiseDb > -200 ? std::pow(10.0, s.loopNoiseDb / 20.0) * 1.7320508 : 0;
  CardState& card = *loop.card.state();
  for (int c = 0; c < 2; ++c) loop.filter[c].tune(s.peakHz, s.peakDb, s.peakQ, kLoopRate);
  for (snd_pcm_uframes_t i = 0; i < count; ++i) {
    const int64_t moment = loop.startFrame + static_cast<int64_t>(position + i) - kCableDelay;
    const CableFrame& slot = card.cable[static_cast<uint64_t>(moment) % kRingFrames];
    int16_t in[2] = {0, 0};
    if (slot.stamp.load(std::memory_order_acquire) == moment) {
      in[0] = slot.sample[0];
      in[1] = slot.sample[1];
      std::atomic_thread_fence(std::memory_order_acquire);
      if (slot.stamp.load(std::memory_order_relaxed) != moment) in[0] = in[1] = 0;
    }
    uint8_t* f = loop.frame(position + i);
    for (int c = 0; c < 2; ++c) {
      const double x = s.loopCable ? in[c] / 32768.0 * gain : 0.0;
      double y = loop.filter[c].run(x) + s.loopDc + (noiseSpan > 0 ? noise(loop) * noiseSpan : 0);
      y = std::clamp(std::round(y * 32768.0), -32768.0, 32767.0);
      const auto out = static_cast<int16_t>(y);
      std::memcpy(f + c * 2, &out, 2);
    }
  }
}

int armTimer(Loop& loop, bool on) {
  itimerspec spec{};
  if (on && loop.io.rate > 0) {
    const long ns =
        static_cast<long>(static_cast<double>(loop.io.period_size) * 1e9 / loop.io.rate);
    spec.it_interval.tv_sec = ns / 1000000000;
    spec.it_interval.tv_nsec = std::max(ns % 1000000000, 1000000L);
    spec.it_value = spec.it_interval;
  }
  return timerfd_settime(loop.timer, 0, &spec, nullptr) == 0 ? 0 : -errno;
}

int start(snd_pcm_ioplug_t* io) {
  Loop& loop = *loopOf(io);
  loop.startNs = monotonicNs();
  loop.startFrame = framesAt(kLoopRate, loop.startNs);
  loop.hw = 0;
  loop.running = true;
  // What was written before the start leaves the outputs from now on.
  if (loop.playback())
    sendToCable(loop, 0, std::min(snd_pcm_uframes_t{io->appl_ptr}, io->buffer_size));
  return 0;
}

int stop(snd_pcm_ioplug_t* io) {
  loopOf(io)->running = false;
  return 0;
}

snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
  Loop& loop = *loopOf(io);
  if (!loop.running) return static_cast<snd_pcm_sframes_t>(loop.hw % io->buffer_size);
  auto now = static_cast<snd_pcm_uframes_t>(framesAt(io->rate, monotonicNs()) -
                                            framesAt(io->rate, loop.startNs));
  if (loop.playback()) {
    CardState& card = *loop.card.state();
    const uint32_t asked = loop.card.switches().underruns;
    if (asked != card.underrunsServed && io->state == SND_PCM_STATE_RUNNING) {
      card.underrunsServed = asked;
      return -EPIPE;
    }
    if (io->state == SND_PCM_STATE_DRAINING)
      now = std::min(now, snd_pcm_uframes_t{io->appl_ptr});
    else if (now > io->appl_ptr)
      return -EPIPE;
  } else {
    if (now > io->appl_ptr + io->buffer_size) return -EPIPE;
    if (now > loop.hw) receive(loop, loop.hw, now - loop.hw);
  }
  loop.hw = std::max(loop.hw, now);
  return static_cast<snd_pcm_sframes_t>(loop.hw % io->buffer_size);
}

// Copies between the application's areas and the device's ring at the application's
// position; a playback write that arrives while running leaves the outputs at once.
snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  Loop& loop = *loopOf(io);
  const snd_pcm_uframes_t position = io->appl_ptr;
  const size_t sampleBytes = loop.frameBytes / io->channels;
  for (snd_pcm_uframes_t i = 0; i < size; ++i) {
    uint8_t* f = loop.frame(position + i);
    for (unsigned c = 0; c < io->channels; ++c) {
      auto* app = static_cast<uint8_t*>(areas[c].addr) +
                  (areas[c].first + areas[c].step * (offset + i)) / 8;
      if (loop.playback())
        std::memcpy(f + c * sampleBytes, app, sampleBytes);
      else
        std::memcpy(app, f + c * sampleBytes, sampleBytes);
    }
  }
  if (loop.playback() && loop.running) sendToCable(loop, position, size);
  return static_cast<snd_pcm_sframes_t>(size);
}

int hwParams(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*) {
  Loop& loop = *loopOf(io);
  loop.frameBytes =
      static_cast<size_t>(snd_pcm_format_physical_width(io->format) / 8) * io->channels;
  try {
    loop.buffer.assign(io->buffer_size * loop.frameBytes, 0);
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
  return armTimer(loop, true);
}

int prepare(snd_pcm_ioplug_t* io) {
  Loop& loop = *loopOf(io);
  loop.running = false;
  loop.hw = 0;
  for (auto& f : loop.filter) f = Peaking{};
  return 0;
}

int pollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                unsigned short* revents) {
  Loop& loop = *loopOf(io);
  uint64_t ticks;
  if (nfds >= 1 && (pfd[0].revents & POLLIN) != 0) {
    [[maybe_unused]] const ssize_t n = read(loop.timer, &ticks, sizeof ticks);
  }
  *revents = 0;
  if (nfds >= 1 && (pfd[0].revents & POLLIN) != 0) *revents = loop.playback() ? POLLOUT : POLLIN;
  return 0;
}

int closeLoop(snd_pcm_ioplug_t* io) {
  Loop* loop = loopOf(io);
  if (loop->timer >= 0) close(loop->timer);
  delete loop;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t c{};
  c.start = start;
  c.stop = stop;
  c.pointer = pointer;
  c.transfer = transfer;
  c.close = closeLoop;
  c.hw_params = hwParams;
  c.prepare = prepare;
  c.poll_revents = pollRevents;
  return c;
}();

int constrain(Loop& loop) {
  snd_pcm_ioplug_t* io = &loop.io;
  static const unsigned kAccess[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned kLoopFormats[] = {SND_PCM_FORMAT_S16_LE};
  static const unsigned kAesFormats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S32_LE};
  static const unsigned kLoopOutputs[] = {4, 6};
  static const unsigned kAesRates[] = {32000, 44100, 48000, 88200, 96000};
  const bool analog = loop.device == 0;
  int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, kAccess);
  if (err >= 0)
    err = analog ? snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, kLoopFormats)
                 : snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, kAesFormats);
  if (err >= 0)
    err = analog && loop.playback()
              ? snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_CHANNELS, 2, kLoopOutputs)
              : snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 2, 2);
  if (err >= 0)
    err = analog ? snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, kLoopRate, kLoopRate)
                 : snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_RATE, 5, kAesRates);
  // Periods of at least 1 ms and a buffer of at most about a second of the widest frame.
  if (err >= 0)
    err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 256, 1 << 19);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
  if (err >= 0)
    err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 512, 1 << 20);
  return err;
}

}  // namespace
}  // namespace alsacard

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(qnloop) {
  using namespace alsacard;
  (void)root;
  long device = 0;
  int err = configFields(conf, "qnloop", &device);
  if (err < 0) return err;
  if (device != 0 && device != 1) return -ENODEV;
  auto* loop = new (std::nothrow) Loop;
  if (loop == nullptr) return -ENOMEM;
  loop->device = static_cast<int>(device);
  err = loop->card.open();
  if (err == 0 && (loop->card.switches().busy & (1u << device)) != 0) err = -EBUSY;
  if (err == 0) {
    loop->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (loop->timer < 0) err = -errno;
  }
  if (err < 0) {
    if (loop->timer >= 0) close(loop->timer);
    delete loop;
    return err;
  }
  loop->io.version = SND_PCM_IOPLUG_VERSION;
  loop->io.name = device == 0 ? "Codec analog loop" : "AES/EBU interface";
  loop->io.flags = SND_PCM_IOPLUG_FLAG_MONOTONIC;
  loop->io.poll_fd = loop->timer;
  loop->io.poll_events = POLLIN;
  loop->io.mmap_rw = 0;
  loop->io.callback = &kCallbacks;
  loop->io.private_data = loop;
  err = snd_pcm_ioplug_create(&loop->io, name, stream, mode);
  if (err < 0) {
    close(loop->timer);
    delete loop;
    return err;
  }
  err = constrain(*loop);
  if (err < 0) {
    snd_pcm_ioplug_delete(&loop->io);
    return err;
  }
  *pcmp = loop->io.pcm;
  return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(qnloop)
}
