// Interleaved sample buffers for playing and recording test signals in two sample
// widths, filled and drained by position and length (in frames): sine, constant and
// noise generators and the level analysis of each channel. Not a ring: a transfer runs
// from position to length once.
//
// Level arguments: 1.0 or more is full scale, 0 up to 1.0 a linear fraction of it, a
// negative value a peak level in dB below full scale.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/pcm/QNTsignalStats.h"

template <class Sample>
class QNTsampleBufT {
 public:
  static constexpr double kFullScale = sizeof(Sample) == 2 ? 32767.0 : 2147483647.0;

  // channels at least 1, rate at least 1000, frames = rate x ms / 1000 (ms at least 1).
  QNTsampleBufT(int rate, int channels, int ms);
  QNTsampleBufT(const QNTsampleBufT&) = delete;
  QNTsampleBufT& operator=(const QNTsampleBufT&) = delete;

  // length = n when 1 <= n <= frames, else frames; position = 0.
  void setLength(int n);
  // count frames of one channel of source into one channel of this buffer.
  void copyChannel(int channel, const QNTsampleBufT& source, int sourceChannel, int count);
  // The same sample in every channel of a frame; rand() decides it.
  void noise(double level);
  // Above 1.0 the largest sample, below -1.0 the smallest, else value x full scale + 0.5
  // truncated, into every frame of the selected channels.
  void fillConstant(double value, uint32_t channelMask);
  // One record per channel over the first count frames (only reset when count < 1).
  void analyse(QNTsignalStats* stats, int count) const;

  Sample* data() { return data_.get(); }
  const Sample* data() const { return data_.get(); }
  Sample at(int frame, int channel) const { return data_[frame * channels + channel]; }
  static double factor(double level);

  const uint32_t sampleCount;
  const uint32_t frames;
  const uint32_t channels;
  const uint32_t rate;
  uint32_t position = 0;
  uint32_t length;

 protected:
  // The sample into the selected channels of one frame.
  void put(uint32_t frame, Sample sample, uint32_t channelMask);
  // Carries the phase over the buffer and rewinds it.
  void endSine(double step, double& phase);
  void rewind() {
    position = 0;
    length = frames;
  }

  std::unique_ptr<Sample[]> data_;
};

class QNTsampleBuf16 : public QNTsampleBufT<int16_t> {
 public:
  using QNTsampleBufT::QNTsampleBufT;

  void sine(double frequency, double level, double& phase, uint32_t channelMask);
};

class QNTsampleBuf32 : public QNTsampleBufT<int32_t> {
 public:
  using QNTsampleBufT::QNTsampleBufT;

  // offset: added to every value, a fraction of full scale. true when a value beyond
  // full scale was clipped.
  bool sine(double frequency, double level, double& phase, double offset, uint32_t channelMask);
  bool sine(double frequency, double level, double& phase, uint32_t channelMask) {
    return sine(frequency, level, phase, 0.0, channelMask);
  }
};
