/*
 * Checks the codec tables, the mode selection built on them, and the coding profiles as they are
 * sent and printed. Expected values are written out here or come from RecordModel, so the tables
 * are not compared with themselves. A profile passes through encodeVars into a message, which is
 * then decoded by the model or read back field by field. The JSON texts are compared byte for byte
 * and also queried with the jq program, which must be installed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTastrs.h"
#include "app/common/CodecMode.h"
#include "app/common/CodecTables.h"
#include "app/common/CodingProfiles.h"
#include "app/common/RecordModel.h"
#include "support/UnitRoot.h"

namespace {

TEST(CodecTables, NamesFramesAndLimits) {
  // The position in these arrays is the mode number, 0 to 13, so their order matters as much as
  // their values.
  const char* names[] = {"AAC-ELD",   "AAC-HEV2", "AAC-HE",  "AAC-LD",  "AAC",
                         "AAC-MPEG2", "G722",     "G711-U",  "G711-A",  "PCM-16",
                         "PCM-20",    "PCM-24",   "Layer-2", "Enh-APTX"};
  const int32_t samples[] = {960, 2048, 2048, 480, 1024, 1024, 960,
                             960, 960,  192,  240, 240,  1152, 960};
  // minimum, maximum, optimum: mono then stereo.
  const int32_t limits[2][14][3] = {{{32, 40, 40},
                                     {0, 0, 56},
                                     {8, 56, 56},
                                     {32, 160, 128},
                                     {56, 160, 128},
                                     {56, 128, 128},
                                     {64, 64, 64},
                                     {64, 64, 64},
                                     {64, 64, 64},
                                     {1536, 1536, 768},
                                     {1920, 1920, 960},
                                     {2304, 2304, 1152},
                                     {56, 192, 128},
                                     {192, 288, 0}},
                                    {{48, 64, 64},
                                     {16, 56, 64},
                                     {16, 96, 64},
                                     {112, 320, 128},
                                     {80, 320, 128},
                                     {80, 256, 128},
                                     {64, 64, 64},
                                     {64, 64, 64},
                                     {64, 64, 64},
                                     {1536, 1536, 1536},
                                     {1920, 1920, 1920},
                                     {2304, 2304, 2304},
                                     {112, 384, 128},
                                     {384, 576, 0}}};
  for (int mode = 0; mode < 14; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_STREQ(names[mode], codecModeName(mode));
    EXPECT_EQ(mode, codecModeNames[mode].value);
    EXPECT_EQ(samples[mode], codecFrameSamples[mode]);
    for (int ch = 0; ch < 2; ++ch) {
      // codecBitrates takes a channel index, 0 for mono and 1 for stereo, while check below takes
      // a channel count, hence ch + 1.
      const CodecBitrates* r = codecBitrates(mode, ch);
      ASSERT_NE(nullptr, r);
      EXPECT_EQ(limits[ch][mode][0], r->minimum);
      EXPECT_EQ(limits[ch][mode][1], r->maximum);
      EXPECT_EQ(limits[ch][mode][2], r->optimum);
      CodecMode m;
      m.check(mode, ch + 1);
      EXPECT_EQ(limits[ch][mode][0], m.minBitrate());
      EXPECT_EQ(limits[ch][mode][1], m.maxBitrate());
    }
  }
  // The name table ends with an entry whose name is null, and the lookups give null for mode 14
  // and for channel index 2.
  EXPECT_EQ(nullptr, codecModeNames[14].name);
  EXPECT_EQ(nullptr, codecModeName(14));
  EXPECT_EQ(nullptr, codecBitrates(14, 0));
  EXPECT_EQ(nullptr, codecBitrates(0, 2));
  // AAC-LD has 480 samples, which is 10 ms at 48000 Hz; the last argument, 2, doubles it to 20. An
  // unknown mode gives 0.
  EXPECT_DOUBLE_EQ(20.0, QNFframeDurationMs(3, 48000, 2));
  EXPECT_DOUBLE_EQ(1152.0 * 1000 / 44100, QNFframeDurationMs(12, 44100, 1));
  EXPECT_DOUBLE_EQ(0.0, QNFframeDurationMs(14, 48000, 1));
}

TEST(CodecMode, CheckReportsAndSelects) {
  QNTastrs out;
  CodecMode m(&out);
  EXPECT_EQ(0, m.mode());
  EXPECT_EQ(1, m.channelIndex());
  struct Case {
    int32_t mode;
    int32_t channels;
    const char* line;
    int32_t modeAfter;
    int32_t indexAfter;
  };
  // The rows run in order on one object, so each starts from the state the row before left. A
  // refused mode or channel count changes neither value, which is why 3 and 1 stay through three
  // rows. An argument of -1 keeps the current setting: the sixth row still has mode 1, and the
  // last one is still stereo. A channel count of 0 is an error, not a way to keep it.
  const Case cases[] = {
      {3, 2, "CHECK: AAC-LD 2-chan 112-320 kbps", 3, 1},
      {14, 2, "CHECK: Invalid codec mode 14", 3, 1},
      {1, 0, "CHECK: Invalid channel count 0", 3, 1},
      {1, 3, "CHECK: Invalid channel count 3", 3, 1},
      {1, 1, "CHECK: AAC-HEV2 1-chan 0-0 kbps", 1, 0},
      {-1, 2, "CHECK: AAC-HEV2 2-chan 16-56 kbps", 1, 1},
      {13, -1, "CHECK: Enh-APTX 2-chan 384-576 kbps", 13, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Emptied for each row, because the comparison below expects only that row's report.
    out = "";
    m.check(c.mode, c.channels);
    EXPECT_EQ(std::string(c.line) + "\n", out.text());
    EXPECT_EQ(c.modeAfter, m.mode());
    EXPECT_EQ(c.indexAfter, m.channelIndex());
  }
  // Without an output text, check reports nothing but still refuses mode 14 and accepts mode 4,
  // whose mono minimum is 56.
  CodecMode silent;
  silent.check(14, 2);
  silent.check(4, 1);
  EXPECT_EQ(4, silent.mode());
  EXPECT_EQ(56, silent.minBitrate());
}

TEST(CodingProfiles, TableLookupAndMatching) {
  CodingProfiles profiles;
  EXPECT_EQ(4, profiles.count());
  EXPECT_EQ(nullptr, profiles.at(4));
  EXPECT_EQ(nullptr, profiles.at(-1));
  EXPECT_STREQ("Low Delay Speech - Good Quality", profiles.at(1)->name);
  EXPECT_EQ(0, std::string(profiles.at(3)->description).find("High quality profile activated."));
  // The result is an index, not the profile's id: 2 is the profile with id 3. Every argument must
  // match exactly, so asking for one channel, or for a maximum of 56 where the profile has 64,
  // finds nothing.
  EXPECT_EQ(2, profiles.findMatching(0, 2, 48, 64, 100, 5000));
  EXPECT_EQ(-1, profiles.findMatching(0, 1, 48, 64, 100, 5000));
  EXPECT_EQ(0, profiles.findMatching(0, 2, 48, 64, 0, 2000));
  EXPECT_EQ(3, profiles.findMatching(0, 2, 48, 64, 2000, 8000));
  EXPECT_EQ(-1, profiles.findMatching(0, 2, 48, 56, 2000, 8000));
}

// The update a profile gives, as the model prints it: "code 15", then "id letter value".
std::string expectedUpdate(int32_t minbr, int32_t maxbr, const std::vector<int32_t>& words) {
  // The bit rates are passed in rather than taken from words 2 and 3, because encodeVars may lower
  // them to what the codec allows.
  std::string out = "code 15\n57 u " + std::to_string(minbr) + "\n58 u " + std::to_string(maxbr) +
                    "\n56 u " + std::to_string(words[1]) + "\n59 l 0\n68 u " +
                    std::to_string(words[10]) + "\n";
  // These ids carry the word numbered id - 58, so 62 is word 4 and 75 is word 17. Id 68 follows
  // the same rule but was already sent above, and word 0 goes last under id 76.
  for (int id : {62, 63, 64, 65, 66, 67, 69, 70, 71, 72, 73, 74, 75}) {
    out += std::to_string(id) + " u " + std::to_string(words[static_cast<size_t>(id - 58)]) + "\n";
  }
  return out + "76 u " + std::to_string(words[0]) + "\n";
}

TEST(CodingProfiles, EncodeVarsForEveryProfileAndChannelCount) {
  // The four profiles' words 0..17, written down from the unit's profile sheet.
  const std::vector<std::vector<int32_t>> sheet = {
      {1, 0, 48, 64, 0, 5, 500, 120, 0, 220, 2000, 0, 10000, 5, 300, 0, 700, 0},
      {2, 0, 48, 64, 50, 3, 2000, 30, 50, 50, 3000, 0, 30000, 0, 50, 5, 300, 50},
      {3, 0, 48, 64, 0, 5, 500, 40, 100, 100, 5000, 40, 15000, 5, 50, 5, 300, 50},
      {4, 0, 48, 64, 50, 3, 2000, 30, 2000, 2000, 8000, 0, 30000, 0, 50, 5, 300, 50},
  };
  CodingProfiles profiles;
  qntest::RecordModel model;
  for (int i = 0; i < 4; ++i) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(i * 10 + channels);
      // The message already holds a number, 99. It must be gone afterwards, since the expected
      // text begins directly with code 15.
      QNTudpcommMsg msg(0, 16);
      msg.putU32(99);
      CodingProfiles::encodeVars(*profiles.at(i), channels, msg);
      // Mono AAC-ELD goes up to 40 kbit/s only.
      const std::string expected = channels == 2
                                       ? expectedUpdate(48, 64, sheet[static_cast<size_t>(i)])
                                       : expectedUpdate(40, 40, sheet[static_cast<size_t>(i)]);
      EXPECT_EQ(expected,
                model.decode("decode-15", msg.payload(), static_cast<size_t>(msg.length())));
    }
  }
}

TEST(CodingProfiles, MaximumBitRateHeldToTheList) {
  struct Case {
    int32_t mode;
    int32_t channels;
    int32_t minbr;
    int32_t maxbr;
    uint32_t sentMin;
    uint32_t sentMax;
  };
  // A maximum between two listed rates drops to the lower one, 60 to 56, and one beyond the
  // codec's range stops at its end, 100 to 64. A maximum below the minimum is raised to it, 10 to
  // 48. A minimum above the resulting maximum comes down to it: 200 and 150 give 128 and 128. The
  // minimum is not raised to the codec's own, so 30 stays. Mono AAC-HEV2 has limits 0-0, and its
  // 77 passes unchanged. Channel counts 0 and 3 are handled as stereo.
  const Case cases[] = {
      {0, 2, 48, 60, 48, 56}, {0, 2, 48, 100, 48, 64}, {0, 2, 48, 10, 48, 48},
      {0, 2, 30, 56, 30, 56}, {3, 1, 64, 100, 64, 96}, {1, 1, 48, 77, 48, 77},
      {0, 3, 48, 60, 48, 56}, {0, 0, 48, 100, 48, 64}, {3, 2, 200, 150, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 1000 + c.maxbr);
    // A copy, so the changes below do not reach the shared table.
    CodingProfile p = codingProfileTable[0];
    p.word[CodingProfile::kCodecMode] = c.mode;
    p.word[CodingProfile::kMinBitrate] = c.minbr;
    p.word[CodingProfile::kMaxBitrate] = c.maxbr;
    QNTudpcommMsg msg(0, 16);
    CodingProfiles::encodeVars(p, c.channels, msg);
    // Steps over the message code; after it each variable is three 32-bit numbers: id, type and
    // value.
    msg.skip(4);
    uint32_t id = 0, type = 0, value = 0;
    ASSERT_TRUE(msg.getU32(id) && msg.getU32(type) && msg.getU32(value));
    EXPECT_EQ(57u, id);
    EXPECT_EQ(c.sentMin, value);
    ASSERT_TRUE(msg.getU32(id) && msg.getU32(type) && msg.getU32(value));
    EXPECT_EQ(58u, id);
    EXPECT_EQ(c.sentMax, value);
  }
}

TEST(CodingProfiles, InvalidProfileLeavesTheMessage) {
  CodingProfile p = codingProfileTable[0];
  p.word[CodingProfile::kId] = 6;
  QNTudpcommMsg msg(0, 16);
  msg.putU32(7);
  testing::internal::CaptureStdout();
  CodingProfiles::encodeVars(p, 2, msg);
  // The table has an entry after its four profiles, and that entry is refused like the unknown id
  // 6.
  CodingProfiles::encodeVars(codingProfileTable[4], 2, msg);
  EXPECT_EQ("modes ERROR : Profile not valid!!\r\nmodes ERROR : Profile not valid!!\r\n",
            testing::internal::GetCapturedStdout());
  // Both refusals leave the four bytes written before, whereas a valid profile replaces the
  // message's content.
  EXPECT_EQ(4, msg.length());
}

TEST(CodecJson, BothTextsByteForByteAndAcceptedByJq) {
  qntest::RecordModel model;
  QNTastrs bitrates;
  CodecMode::printBitratesJson(bitrates);
  QNTastrs profiles;
  CodingProfiles().printJson(profiles);
  EXPECT_EQ(model.text("bitrates-json"), std::string(bitrates.text()));
  EXPECT_EQ(model.text("profiles-json"), std::string(profiles.text()));
  struct Check {
    const QNTastrs* text;
    const char* filter;
    const char* result;
  };
  // The empty mono list of mode 1 agrees with its limits of 0-0. Results that are strings keep
  // their JSON quotes, as jq prints them.
  const Check checks[] = {
      {&bitrates, ".mono[\"1\"].bitrates | length", "0"},
      {&bitrates, ".stereo[\"13\"].bitrates | join(\",\")", "\"384,576\""},
      {&bitrates, ".mono | keys | length", "14"},
      {&profiles, ".[\"3\"].minbuf", "100"},
      {&profiles, "keys | join(\",\")", "\"1,2,3,4\""},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.filter);
    const std::string file = model.path("check.json");
    qntest::writeBytes(file, reinterpret_cast<const uint8_t*>(c.text->text()),
                       static_cast<size_t>(c.text->length()));
    int status = 0;
    // With -e, jq also exits nonzero when the result is null or false, so a missing key fails on
    // the status too. A result of 0 still counts as success.
    const std::string out = qntest::commandOutput({"jq", "-e", c.filter, file}, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::string(c.result) + "\n", out);
  }
}

}  // namespace
