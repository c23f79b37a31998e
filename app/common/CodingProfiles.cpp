/*
 * Turns built-in coding profiles into JSON for display and into the update message that applies
 * one, and finds the profile that given settings correspond to. The position of a word in a
 * profile decides which variable it sets, so the words of the table can't be reordered. encodeVars
 * needs no CodingProfiles object: it gets a valid mode and channel index from a temporary
 * CodecMode, bounds the maximum bit rate by that mode's list and then writes the items one after
 * the other.
 */
#include "app/common/CodingProfiles.h"

#include <algorithm>
#include <cstdio>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTprint.h"
#include "app/common/CodecMode.h"
#include "app/common/CodecTables.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"

// The empty last entry is needed twice: its id 0 ends the count and its null name ends the JSON
// loop.
const CodingProfile codingProfileTable[5] = {
    {{1, 0, 48, 64, 0, 5, 500, 120, 0, 220, 2000, 0, 10000, 5, 300, 0, 700, 0},
     "Lowest Delay - Lower Quality",
     "Lowest delay profile activated. This will achieve optimum bi-directional communication by "
     "minimising the "
     "end-to-end transmission delay at the cost of potential audio impairments."},
    {{2, 0, 48, 64, 50, 3, 2000, 30, 50, 50, 3000, 0, 30000, 0, 50, 5, 300, 50},
     "Low Delay Speech - Good Quality",
     "Low delay speech profile activated. This will minimize the delay only if the network "
     "provides good and "
     "distortion-free audio connectivity."},
    {{3, 0, 48, 64, 0, 5, 500, 40, 100, 100, 5000, 40, 15000, 5, 50, 5, 300, 50},
     "Low Delay Music - Good Quality",
     "Low delay music profile activated. This will minimize the delay only if the network provides "
     "good and "
     "distortion-free audio connectivity."},
    {{4, 0, 48, 64, 50, 3, 2000, 30, 2000, 2000, 8000, 0, 30000, 0, 50, 5, 300, 50},
     "High Quality - Higher Delay",
     "High quality profile activated. This will achieve optimum audio quality by buffering up a "
     "suitable amount "
     "of audio at the cost of increased delay."},
    {{}, nullptr, nullptr},
};

namespace {
constexpr int32_t kHighestProfileId = 5;
constexpr int32_t kFirstProfileVariable = 62;
// The distance from a word to its variable, 62 - 4 = 58: variable 62 is word 4 and variable 75 is
// word 17.
constexpr int32_t kVariableToWord = kFirstProfileVariable - CodingProfile::kFirstVariable;
// The profile variables of the update after sMAXDECBUF, in order.
constexpr int32_t kProfileVariables[] = {62, 63, 64, 65, 66, 67, 69, 70, 71, 72, 73, 74, 75};

// The maximum bit rate held to the mode's list: into minimum..maximum, and inside to
// the next lower listed rate; a mode without list leaves it.
int32_t boundMaxBitrate(int32_t rate, const CodecBitrates& rates) {
  // An empty list has 0 as minimum and maximum, so without this return the limits below would turn
  // a positive rate into 0.
  if (rates.list[0] == 0) return rate;
  if (rate > rates.maximum) return rates.maximum;
  if (rate < rates.minimum) return rates.minimum;
  int32_t bounded = rates.minimum;
  // The list is ascending, so the last rate not above the wanted one wins: 60 in the list 48, 56,
  // 64 gives 56.
  for (const uint16_t* r = rates.list; *r != 0 && *r <= rate; ++r) bounded = *r;
  return bounded;
}

// An item is three 32-bit words: id, type and value. Of the type only the low byte is kept, which
// leaves the upper 24 bits zero.
void putItem(QNTudpcommMsg& message, int32_t id, uint32_t value) {
  message.putU32(static_cast<uint32_t>(id))
      .putU32(static_cast<uint8_t>(sysvarType(id)))
      .putU32(value);
}

}  // namespace

// The bound is tested before the entry is read, so the count stays inside the array; with the
// table above it ends at 4.
CodingProfiles::CodingProfiles() {
  while (count_ < 5 && codingProfileTable[count_].word[CodingProfile::kId] > 0) ++count_;
}

const CodingProfile* CodingProfiles::at(int index) const {
  return index >= 0 && index < count_ ? &codingProfileTable[index] : nullptr;
}

int CodingProfiles::findMatching(int32_t codecMode, int32_t channels, int32_t minBitrate,
                                 int32_t maxBitrate, int32_t minBuffer, int32_t maxBuffer) const {
  if (channels != 2) return -1;
  for (int i = 0; i < count_; ++i) {
    const int32_t* w = codingProfileTable[i].word;
    // The four profiles share mode 0 and the rates 48 and 64, so the buffers alone tell them
    // apart: 0/2000, 50/3000, 100/5000 and 2000/8000. The other parameters are not compared.
    if (w[CodingProfile::kCodecMode] == codecMode && w[CodingProfile::kMinBitrate] == minBitrate &&
        w[CodingProfile::kMaxBitrate] == maxBitrate &&
        w[CodingProfile::kMinDecoderBuffer] == minBuffer &&
        w[CodingProfile::kMaxDecoderBuffer] == maxBuffer) {
      // This is the table index, not the id: the profile with id 3 is found at 2.
      return i;
    }
  }
  return -1;
}

void CodingProfiles::printJson(QNTprint& printer) const {
  printer << "{\n";
  for (int i = 0; i < count_; ++i) {
    const CodingProfile& p = codingProfileTable[i];
    printer << "  \"" << p.word[CodingProfile::kId] << "\": {\n    \"name\": \"" << p.name
            << "\",\n    \"codec\": " << p.word[CodingProfile::kCodecMode]
            << ",\n    \"minbr\": " << p.word[CodingProfile::kMinBitrate]
            << ",\n    \"maxbr\": " << p.word[CodingProfile::kMaxBitrate]
            << ",\n    \"minbuf\": " << p.word[CodingProfile::kMinDecoderBuffer]
            << ",\n    \"maxbuf\": " << p.word[CodingProfile::kMaxDecoderBuffer] << "\n  }";
    // Looks ahead so that a comma is written only when another profile follows. The read stays in
    // the array because the loop leaves at the empty entry.
    if (codingProfileTable[i + 1].name == nullptr) break;
    printer << ",\n";
  }
  printer << "\n}\n";
}

void CodingProfiles::encodeVars(const CodingProfile& profile, int32_t channels,
                                QNTudpcommMsg& message) {
  const int32_t* w = profile.word;
  if (w[CodingProfile::kId] < 1 || w[CodingProfile::kId] > kHighestProfileId) {
    std::fputs("modes ERROR : Profile not valid!!\r\n", stdout);
    std::fflush(stdout);
    return;
  }
  CodecMode mode;
  // A refused mode or channel count leaves the default, mode 0 in stereo, so the lookup below gets
  // a valid index and its result can be dereferenced. Without a printer the check reports nothing.
  mode.check(w[CodingProfile::kCodecMode], channels);
  const int32_t maxBitrate = boundMaxBitrate(w[CodingProfile::kMaxBitrate],
                                             *codecBitrates(mode.mode(), mode.channelIndex()));
  // Drops what the message held before, so a caller can reuse one message object.
  message.setLength(0);
  message.putU32(ipd_core_sysvarUpdate);
  // The minimum must not exceed the bounded maximum. For a profile with 48 and 64 in mono mode 0,
  // the maximum falls to 40 and the minimum follows it to 40.
  putItem(message, QNNsysvar::sMINBR,
          static_cast<uint32_t>(std::min(w[CodingProfile::kMinBitrate], maxBitrate)));
  putItem(message, QNNsysvar::sMAXBR, static_cast<uint32_t>(maxBitrate));
  putItem(message, QNNsysvar::sENCMODE, static_cast<uint32_t>(w[CodingProfile::kCodecMode]));
  // No word of the profile holds this variable, so it is sent as 0 for each of them.
  putItem(message, QNNsysvar::TXMODE, 0);
  putItem(message, QNNsysvar::sMAXDECBUF,
          static_cast<uint32_t>(w[CodingProfile::kMaxDecoderBuffer]));
  // Variable 68 is missing from this list because it is word 10, the maximum decoder buffer
  // already written above. With these 13 the message has 19 items, or 4 + 19 x 12 = 232 bytes.
  for (int32_t id : kProfileVariables)
    putItem(message, id, static_cast<uint32_t>(w[id - kVariableToWord]));
  putItem(message, QNNsysvar::sPROFILE, static_cast<uint32_t>(w[CodingProfile::kId]));
}
