// The four built-in coding profiles: complete sets of the coding variables (codec mode,
// bit rates, decoder buffers and the parameters 62 to 75) that a user applies in one
// step, the message 15 that applies one, and the JSON text the web interface serves
// for them. Not the store of the variables: the core applies and broadcasts them.
#pragma once

#include <cstdint>

class QNTprint;
class QNTudpcommMsg;

// One profile: 18 number words and two texts. Word 0 id (1..4), 1 codec mode, 2 minimum
// and 3 maximum bit rate, 4 to 17 the variables 62 to 75 (word 8 sMINDECBUF, word 10
// sMAXDECBUF).
struct CodingProfile {
  static constexpr int kWords = 18;
  static constexpr int kId = 0;
  static constexpr int kCodecMode = 1;
  static constexpr int kMinBitrate = 2;
  static constexpr int kMaxBitrate = 3;
  static constexpr int kFirstVariable = 4;  // variable 62
  static constexpr int kMinDecoderBuffer = 8;
  static constexpr int kMaxDecoderBuffer = 10;

  int32_t word[kWords];
  const char* name;
  const char* description;
};

// The four profiles followed by an entry of all zeros.
extern const CodingProfile codingProfileTable[5];

class CodingProfiles {
 public:
  // Counts the leading entries with a positive id.
  CodingProfiles();

  int count() const { return count_; }
  // The profile at index 0..count-1, else null.
  const CodingProfile* at(int index) const;
  // With channels 2, the index of the first profile whose codec mode, bit rates and
  // decoder buffers are the given ones; -1 when none matches or for other channels.
  int findMatching(int32_t codecMode, int32_t channels, int32_t minBitrate, int32_t maxBitrate,
                   int32_t minBuffer, int32_t maxBuffer) const;
  // The JSON text of the profiles (id, name, codec, bit rates and buffers).
  void printJson(QNTprint& printer) const;
  // Fills message with the update {15, items} that applies the profile for the
  // channel count, the maximum bit rate bounded to the mode's list. A profile id
  // outside 1..5 is reported on standard output and the message left alone.
  static void encodeVars(const CodingProfile& profile, int32_t channels, QNTudpcommMsg& message);

 private:
  int count_ = 0;
};
