// The audio engine's fourteen codec modes as the unit's processes share them: names,
// samples per frame, and for mono and stereo the allowed bit rates with their
// minimum, maximum and optimum. Not the encoder: the audio engine encodes.
#pragma once

#include <cstdint>

namespace QNNcodec {
constexpr int kModes = 14;
constexpr int kChannelIndexes = 2;  // 0 mono, 1 stereo
}  // namespace QNNcodec

struct CodecModeName {
  int32_t value;
  const char* name;  // null ends the table
};

// The modes 0..13 by value, ended by {0, null}.
extern const CodecModeName codecModeNames[QNNcodec::kModes + 1];
// Samples per frame of each mode.
extern const int32_t codecFrameSamples[QNNcodec::kModes];

struct CodecBitrates {
  int32_t minimum;  // first value of the list, 0 for an empty list
  int32_t maximum;  // last value of the list, 0 for an empty list
  int32_t optimum;
  const uint16_t* list;  // kbit/s ascending, ended by 0
};

// Indexed by channel index x 14 + mode.
extern const CodecBitrates codecBitrateTable[QNNcodec::kChannelIndexes * QNNcodec::kModes];

// The name of a mode; null when the table has none.
const char* codecModeName(int32_t mode);
// The bit-rate record of a mode (0..13) and channel index (0, 1); null outside.
const CodecBitrates* codecBitrates(int32_t mode, int32_t channelIndex);
// Milliseconds of frames frames of the mode (0..13) at the sample rate; 0 for a mode
// outside the table or a sample rate below 1.
double QNFframeDurationMs(int32_t mode, int32_t sampleRate, int32_t frames);
