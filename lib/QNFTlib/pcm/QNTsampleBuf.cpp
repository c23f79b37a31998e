/*
 * Fills and measures interleaved sample buffers: frame i of channel c lies at i * channels + c.
 * Generators work on all frames, scale values from -1 to 1 up to the sample type, and end by
 * rewinding the buffer so that it can be played from the start. length and position only steer the
 * transfer to a device; generators and analysis go by frames.
 */
#include "QNFTlib/pcm/QNTsampleBuf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Rates below 1000 and times below 1 ms are raised to those limits, so there is at least one
// frame. Fractions are cut: 44100 Hz for 1 ms gives 44.
uint32_t framesFor(int rate, int ms) {
  const int r = rate >= 1000 ? rate : 1000;
  return static_cast<uint32_t>(r * 0.001 * std::max(1, ms));
}

bool selected(uint32_t mask, uint32_t channel) {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined;
  // channels from 32 on are thus never selected. Mask 5 selects channels 0 and 2.
  return channel < 32 && (mask >> channel & 1) != 0;
}

}  // namespace

// Members are initialised in the order the class declares them, so sampleCount must be declared
// before data_ and frames before length. The trailing () zeroes the samples, so a new buffer is
// silent.
template <class Sample>
QNTsampleBufT<Sample>::QNTsampleBufT(int rate, int channels, int ms)
    : sampleCount(framesFor(rate, ms) * static_cast<uint32_t>(std::max(1, channels))),
      frames(framesFor(rate, ms)),
      channels(static_cast<uint32_t>(std::max(1, channels))),
      rate(static_cast<uint32_t>(rate >= 1000 ? rate : 1000)),
      length(frames),
      data_(new Sample[sampleCount]()) {}

template <class Sample>
double QNTsampleBufT<Sample>::factor(double level) {
  // From 0 up to 1 the level is a linear factor, and below 0 it goes to QNFdbToAmp. So 0 means
  // silence, not 0 dB.
  if (level >= 1.0) return 1.0;
  return level >= 0 ? level : QNFdbToAmp(level);
}

template <class Sample>
void QNTsampleBufT<Sample>::setLength(int n) {
  // A length outside 1 to frames is not clamped but selects the whole buffer.
  length = n >= 1 && static_cast<uint32_t>(n) <= frames ? static_cast<uint32_t>(n) : frames;
  position = 0;
}

template <class Sample>
void QNTsampleBufT<Sample>::copyChannel(int channel, const QNTsampleBufT& source, int sourceChannel,
                                        int count) {
  if (channel < 0 || static_cast<uint32_t>(channel) >= channels || sourceChannel < 0 ||
      static_cast<uint32_t>(sourceChannel) >= source.channels || count < 1)
    return;
  // Limited by the shorter buffer; frames beyond n keep their old samples.
  const uint32_t n = std::min({static_cast<uint32_t>(count), frames, source.frames});
  for (uint32_t i = 0; i < n; ++i) {
    data_[i * channels + channel] = source.data_[i * source.channels + sourceChannel];
  }
}

template <class Sample>
void QNTsampleBufT<Sample>::endSine(double step, double& phase) {
  // Moves phase to the frame after the last one, counting all frames even if length is shorter. At
  // 1000 Hz and 48000 Hz, 96000 frames are 2000 full periods, so phase returns to its start apart
  // from rounding. Taking off whole turns keeps it small and the sine precise over long runs.
  phase += frames * step;
  phase -= kTwoPi * std::floor(phase / kTwoPi);
  rewind();
}

template <class Sample>
void QNTsampleBufT<Sample>::noise(double level) {
  // r runs from 0 to 1, so level 0.5 spreads the samples between minus and plus half of full
  // scale. All channels get the same sample.
  const double span = 2 * kFullScale * factor(level);
  for (uint32_t i = 0; i < frames; ++i) {
    const double r = std::rand() / 2147483647.0;
    const auto sample = static_cast<Sample>(static_cast<int64_t>(0.5 + (r - 0.5) * span));
    for (uint32_t c = 0; c < channels; ++c) data_[i * channels + c] = sample;
  }
  rewind();
}

template <class Sample>
void QNTsampleBufT<Sample>::analyse(QNTsignalStats* stats, int count) const {
  // stats must hold one element per channel. Clearing comes before the count test, so a count
  // below 1 still leaves defined results.
  for (uint32_t c = 0; c < channels; ++c) stats[c].clear();
  if (count < 1) return;
  const uint32_t n = std::min(static_cast<uint32_t>(count), frames);
  for (uint32_t c = 0; c < channels; ++c) {
    QNTsignalStats& s = stats[c];
    double sum = 0;
    double squares = 0;
    uint32_t clipped = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const double x = data_[i * channels + c] / kFullScale;
      s.min = std::min(s.min, x);
      s.max = std::max(s.max, x);
      sum += x;
      squares += x * x;
      if (std::fabs(x) >= 1.0) ++clipped;
    }
    // acRms is the rms without the mean: a constant 0.5 gives dc 0.5, rms 0.5 and acRms 0. clip is
    // the share of frames at or beyond full scale.
    s.dc = sum / n;
    s.rms = std::sqrt(squares / n);
    // Rounding can leave the difference of a constant input a little below zero.
    s.acRms = std::sqrt(std::max(0.0, squares / n - s.dc * s.dc));
    s.clip = static_cast<double>(clipped) / n;
    s.swing = (s.max - s.min) * 0.5;
  }
}

// Channels outside the mask keep their samples, so several calls can give each channel its own
// signal.
template <class Sample>
void QNTsampleBufT<Sample>::put(uint32_t frame, Sample sample, uint32_t channelMask) {
  for (uint32_t c = 0; c < channels; ++c) {
    if (selected(channelMask, c)) data_[frame * channels + c] = sample;
  }
}

template <class Sample>
void QNTsampleBufT<Sample>::fillConstant(double value, uint32_t channelMask) {
  Sample sample = 0;
  if (value > 1.0) {
    sample = std::numeric_limits<Sample>::max();
  } else if (value < -1.0) {
    sample = std::numeric_limits<Sample>::lowest();
  } else {
    sample = static_cast<Sample>(static_cast<int64_t>(value * kFullScale + 0.5));
  }
  for (uint32_t i = 0; i < frames; ++i) put(i, sample, channelMask);
  rewind();
}

// The template bodies are visible only here, so other sources can link against these two sample
// types alone.
template class QNTsampleBufT<int16_t>;
template class QNTsampleBufT<int32_t>;

void QNTsampleBuf16::sine(double frequency, double level, double& phase, uint32_t channelMask) {
  const double step = kTwoPi * frequency / rate;
  // factor never exceeds 1 for a linear level and there is no offset, so no clipping test is
  // needed as in the 32-bit version.
  const double amplitude = kFullScale * factor(level);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto sample =
        static_cast<int16_t>(static_cast<int32_t>(std::sin(i * step + phase) * amplitude + 0.5));
    put(i, sample, channelMask);
  }
  endSine(step, phase);
}

bool QNTsampleBuf32::sine(double frequency, double level, double& phase, double offset,
                          uint32_t channelMask) {
  const double step = kTwoPi * frequency / rate;
  const double amplitude = factor(level);
  bool clipped = false;
  for (uint32_t i = 0; i < frames; ++i) {
    // The angle comes from i, not from repeated adding, so rounding errors do not build up. The
    // offset can push the sum out of range: amplitude 0.75 with offset 0.5 peaks at 1.25, which is
    // limited and reported as clipped.
    const double value = std::sin(i * step + phase) * amplitude + offset;
    int32_t sample = 0;
    if (value > 1.0) {
      sample = 2147483647;
      clipped = true;
    } else if (value < -1.0) {
      sample = -2147483646;
      clipped = true;
    } else {
      sample = static_cast<int32_t>(static_cast<int64_t>(value * kFullScale + 0.5));
    }
    put(i, sample, channelMask);
  }
  endSine(step, phase);
  return clipped;
}
