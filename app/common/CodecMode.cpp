/*
 * Holds one selection of codec mode and channel count and looks up its name and bit-rate limits in
 * the shared codec tables. Only check changes the selection, and it tests both arguments before it
 * stores either. The stored pair is therefore a valid table index, which lets minBitrate and
 * maxBitrate use the looked-up record without a null test.
 */
#include "app/common/CodecMode.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "app/common/CodecTables.h"

void CodecMode::check(int32_t mode, int32_t channels) {
  if (mode >= QNNcodec::kModes) {
    if (printer_ != nullptr) *printer_ << QNmLock << "CHECK: Invalid codec mode " << mode << QNmEnd;
    return;
  }
  // Zero channels are refused here, while a negative count passes and means no change.
  if (channels != 1 && channels != 2 && channels >= 0) {
    if (printer_ != nullptr)
      *printer_ << QNmLock << "CHECK: Invalid channel count " << channels << QNmEnd;
    return;
  }
  if (mode >= 0) mode_ = mode;
  if (channels > 0) channelIndex_ = channels - 1;
  // Reached with nothing changed too: check(-1, -1) just reports the current selection.
  if (printer_ == nullptr) return;
  const char* name = codecModeName(mode_);
  *printer_ << QNmLock << "CHECK: " << (name != nullptr ? name : "<unknown>") << ' '
            << channelIndex_ + 1 << "-chan " << minBitrate() << '-' << maxBitrate() << " kbps"
            << QNmEnd;
}

int32_t CodecMode::minBitrate() const { return codecBitrates(mode_, channelIndex_)->minimum; }

int32_t CodecMode::maxBitrate() const { return codecBitrates(mode_, channelIndex_)->maximum; }

void CodecMode::printBitratesJson(QNTprint& printer) {
  const char* const groups[QNNcodec::kChannelIndexes] = {"mono", "stereo"};
  printer << "{\n";
  for (int channelIndex = 0; channelIndex < QNNcodec::kChannelIndexes; ++channelIndex) {
    printer << "  \"" << groups[channelIndex] << "\": {\n";
    for (int mode = 0; mode < QNNcodec::kModes; ++mode) {
      const CodecBitrates& r = *codecBitrates(mode, channelIndex);
      if (mode > 0) printer << ",\n";
      printer << "    \"" << mode << "\": {\n      \"optbr\": " << r.optimum
              << ",\n      \"bitrates\": [";
      for (const uint16_t* rate = r.list; *rate != 0; ++rate) {
        // The comma goes before each rate but the first, so an empty list, as for mono mode 1,
        // prints as [].
        if (rate != r.list) printer << ",";
        printer << static_cast<int>(*rate);
      }
      printer << "]\n    }";
    }
    printer << "\n" << (channelIndex == 0 ? "  },\n" : "  }\n}\n");
  }
}
