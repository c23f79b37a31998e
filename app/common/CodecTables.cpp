/*
 * Holds the codec tables as constants, with lookups that check their arguments. Names, frame sizes
 * and bit-rate records all follow the mode number, so a new mode needs an entry at the same
 * position in each table and a higher kModes. The bit-rate records hold all mono modes first, then
 * all stereo modes. Their minimum and maximum are computed from the zero-ended lists; only the
 * optimum is entered by hand.
 */
#include "app/common/CodecTables.h"

// The null name marks the end, not the value 0, which is also the number of the first mode.
const CodecModeName codecModeNames[QNNcodec::kModes + 1] = {
    {0, "AAC-ELD"},   {1, "AAC-HEV2"}, {2, "AAC-HE"},   {3, "AAC-LD"},    {4, "AAC"},
    {5, "AAC-MPEG2"}, {6, "G722"},     {7, "G711-U"},   {8, "G711-A"},    {9, "PCM-16"},
    {10, "PCM-20"},   {11, "PCM-24"},  {12, "Layer-2"}, {13, "Enh-APTX"}, {0, nullptr},
};

// Indexed by mode: mode 3 has 480 samples per frame, mode 12 has 1152.
const int32_t codecFrameSamples[QNNcodec::kModes] = {960, 2048, 2048, 480, 1024, 1024, 960,
                                                     960, 960,  192,  240, 240,  1152, 960};

namespace {

// Mono lists.
constexpr uint16_t kMonoEld[] = {32, 40, 0};
// Only the end mark: the mode has no mono rates, and its minimum and maximum become 0.
constexpr uint16_t kMonoHev2[] = {0};
constexpr uint16_t kMonoHe[] = {8, 12, 18, 24, 28, 40, 56, 0};
constexpr uint16_t kMonoLd[] = {32, 40, 64, 80, 96, 112, 128, 160, 0};
constexpr uint16_t kMonoAac[] = {56, 64, 80, 96, 112, 128, 160, 0};
constexpr uint16_t kMonoMpeg2[] = {56, 64, 80, 96, 112, 128, 0};
constexpr uint16_t kMonoLayer2[] = {56, 64, 80, 96, 112, 128, 160, 192, 0};
constexpr uint16_t kMonoAptx[] = {192, 288, 0};
// Stereo lists.
constexpr uint16_t kStereoEld[] = {48, 56, 64, 0};
constexpr uint16_t kStereoHev2[] = {16, 18, 20, 22, 24, 28, 32, 40, 48, 56, 0};
constexpr uint16_t kStereoHe[] = {16, 18, 20, 22, 24, 28, 32, 40, 48, 56, 64, 80, 96, 0};
constexpr uint16_t kStereoLd[] = {112, 128, 160, 192, 256, 320, 0};
constexpr uint16_t kStereoAac[] = {80, 96, 112, 128, 160, 192, 256, 320, 0};
constexpr uint16_t kStereoMpeg2[] = {80, 96, 112, 128, 192, 256, 0};
constexpr uint16_t kStereoLayer2[] = {112, 128, 192, 256, 320, 384, 0};
constexpr uint16_t kStereoAptx[] = {384, 576, 0};
// Lists both channel counts share.
constexpr uint16_t k64[] = {64, 0};
constexpr uint16_t k1536[] = {1536, 0};
constexpr uint16_t k1920[] = {1920, 0};
constexpr uint16_t k2304[] = {2304, 0};

constexpr int32_t firstOf(const uint16_t* list) { return list[0]; }

// Stops at the end mark and keeps the value before it: 32, 40, 0 gives 40.
constexpr int32_t lastOf(const uint16_t* list) {
  int32_t last = 0;
  for (; *list != 0; ++list) last = *list;
  return last;
}

// Takes the first and last values as the limits, which holds only while the lists are ascending.
constexpr CodecBitrates rates(int32_t optimum, const uint16_t* list) {
  return {firstOf(list), lastOf(list), optimum, list};
}

}  // namespace

// Entries 0 to 13 are mono and 14 to 27 stereo; the first stereo entry is the one with kStereoEld.
const CodecBitrates codecBitrateTable[QNNcodec::kChannelIndexes * QNNcodec::kModes] = {
    rates(40, kMonoEld),     rates(56, kMonoHev2),     rates(56, kMonoHe),
    rates(128, kMonoLd),     rates(128, kMonoAac),     rates(128, kMonoMpeg2),
    rates(64, k64),          rates(64, k64),           rates(64, k64),
    rates(768, k1536),       rates(960, k1920),        rates(1152, k2304),
    rates(128, kMonoLayer2), rates(0, kMonoAptx),      rates(64, kStereoEld),
    rates(64, kStereoHev2),  rates(64, kStereoHe),     rates(128, kStereoLd),
    rates(128, kStereoAac),  rates(128, kStereoMpeg2), rates(64, k64),
    rates(64, k64),          rates(64, k64),           rates(1536, k1536),
    rates(1920, k1920),      rates(2304, k2304),       rates(128, kStereoLayer2),
    rates(0, kStereoAptx),
};

const char* codecModeName(int32_t mode) {
  // Searches by value instead of indexing, so a negative or too high mode simply finds nothing and
  // needs no range test.
  for (const CodecModeName* m = codecModeNames; m->name != nullptr; ++m) {
    if (m->value == mode) return m->name;
  }
  return nullptr;
}

const CodecBitrates* codecBitrates(int32_t mode, int32_t channelIndex) {
  if (mode < 0 || mode >= QNNcodec::kModes || channelIndex < 0 ||
      channelIndex >= QNNcodec::kChannelIndexes) {
    return nullptr;
  }
  // Mode 3 in stereo is 1 x 14 + 3 = entry 17, with the limits 112 and 320.
  return &codecBitrateTable[channelIndex * QNNcodec::kModes + mode];
}

double QNFframeDurationMs(int32_t mode, int32_t sampleRate, int32_t frames) {
  // Keeps the index inside the table and the divisor above zero.
  if (mode < 0 || mode >= QNNcodec::kModes || sampleRate < 1) return 0.0;
  // The cast makes the whole calculation floating point, so large frame counts don't overflow and
  // fractions survive: one frame of mode 4 at 48000 Hz is 1024 x 1000 / 48000, about 21.33 ms.
  return static_cast<double>(codecFrameSamples[mode]) * 1000.0 * frames / sampleRate;
}
