/*
 * Feeds 32-bit panel state words to the key ring and checks the events that come out: codes for
 * keys that changed and one event for each step of either knob. The ring compares a word with the
 * last valid one, so a test about a change feeds a starting word first. Events wait in the ring
 * until get or countRun takes them. The revision sets the range of the knob positions, so it is
 * set before the first word.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CHfpKeyRing.h"

namespace {

// A state word with nothing pressed and both knobs at the given positions.
uint32_t knobs(uint32_t a, uint32_t b) { return CHfpKeyRing::kNothingPressed | a << 24 | b << 16; }

// Leaves the ring empty, since get gives -1 only when nothing is waiting.
std::vector<int> drain(CHfpKeyRing& ring) {
  std::vector<int> codes;
  for (int c = ring.get(); c != -1; c = ring.get()) codes.push_back(c);
  return codes;
}

struct Turn {
  int version;
  uint32_t from, to;
  bool headphone;
  std::vector<int> codes;
};

TEST(KeyRing, EncoderStepsAcrossTheWrapAndJumpsOutsideTheWindow) {
  // A turn is the shorter way round the modulus. With 16 positions 1 to 14 is -3, not +13; with 64
  // positions 0 to 61 is -3 as well. Codes 13 and 12 are up and down for the first knob, 21 and 20
  // for the headphone knob.
  const std::vector<Turn> table = {
      {1, 3, 5, false, {13, 13}},
      {1, 5, 2, false, {12, 12, 12}},
      {1, 15, 1, false, {13, 13}},  // across the wrap: +2
      {1, 1, 14, false, {12, 12, 12}},
      {1, 0, 6, false, {13, 13, 13, 13, 13, 13}},
      {1, 0, 7, false, {}},  // outside -6..6
      {1, 9, 2, false, {}},
      {1, 15, 1, true, {21, 21}},
      {1, 2, 0, true, {20, 20}},
      {8, 63, 1, false, {13, 13}},
      {8, 0, 61, true, {20, 20, 20}},
      {8, 10, 27, false, std::vector<int>(17, 13)},
      {8, 10, 40, false, std::vector<int>(19, 13)},  // inside -30..30, cut by the ring
      {8, 10, 41, false, {}},                        // outside -30..30
      {9, 40, 9, true, {}},
      {9, 40, 22, true, std::vector<int>(18, 20)},
  };
  for (const Turn& t : table) {
    CHfpKeyRing ring;
    ring.setRevision(t.version);
    const uint32_t first = t.headphone ? knobs(0, t.from) : knobs(t.from, 0);
    const uint32_t then = t.headphone ? knobs(0, t.to) : knobs(t.to, 0);
    EXPECT_EQ(ring.feed(first), 0);
    ring.feed(then);
    EXPECT_EQ(drain(ring), t.codes) << t.version << ": " << t.from << " -> " << t.to;
  }
}

TEST(KeyRing, AJumpIsNotQueuedButItsPositionIsKept) {
  CHfpKeyRing ring;
  ring.feed(knobs(0, 0));
  ring.feed(knobs(7, 0));
  EXPECT_EQ(drain(ring), std::vector<int>{});
  // Counted from 7 this is one step; counted from 0 it would be 8 and again outside the window.
  ring.feed(knobs(8, 0));
  EXPECT_EQ(drain(ring), std::vector<int>{13});
}

TEST(KeyRing, ModulusFollowsTheCpldVersion) {
  CHfpKeyRing ring;
  EXPECT_EQ(ring.modulus(), 16);
  for (int v : {0, 1, 6, 7}) {
    ring.setRevision(v);
    EXPECT_EQ(ring.modulus(), 16) << v;
  }
  for (int v : {8, 9, 10, 16}) {
    ring.setRevision(v);
    EXPECT_EQ(ring.modulus(), 64) << v;
  }
}

TEST(KeyRing, InvalidSamplesAreOnlyCounted) {
  CHfpKeyRing ring;
  ring.feed(knobs(2, 2));
  EXPECT_EQ(ring.feed((knobs(4, 2) & ~1u) | CHfpKeyRing::kInvalidSample), 0);
  EXPECT_EQ(ring.discarded(), 1u);
  // The invalid word was not kept: the next valid one is compared with the one before.
  EXPECT_EQ(ring.feed(knobs(3, 2)), 1);
  EXPECT_EQ(drain(ring), std::vector<int>{13});
}

TEST(KeyRing, EveryKeyBitGivesItsCodeOnPressAndRelease) {
  struct Key {
    int bit, code;
  };
  const std::vector<Key> keys = {{0, 17}, {1, 18}, {2, 15}, {3, 16},  {4, 1},   {5, 4},
                                 {6, 7},  {7, 10}, {8, 2},  {9, 5},   {10, 8},  {11, 0},
                                 {12, 3}, {13, 6}, {14, 9}, {15, 11}, {23, 19}, {31, 14}};
  for (const Key& k : keys) {
    CHfpKeyRing ring;
    ring.feed(CHfpKeyRing::kNothingPressed);
    // XOR flips the bit whatever its resting level: keys 0 to 15 read 0 when pressed, while 23 and
    // 31 read 1.
    const uint32_t pressed = CHfpKeyRing::kNothingPressed ^ (1u << k.bit);
    EXPECT_EQ(ring.feed(pressed), 1) << k.bit;
    EXPECT_EQ(ring.get(), k.code) << k.bit;
    ring.feed(CHfpKeyRing::kNothingPressed);
    EXPECT_EQ(ring.get(), k.code + 0x100) << k.bit;
    EXPECT_EQ(CHfpKeyRing::codeOfBit(k.bit), k.code);
  }
  EXPECT_EQ(CHfpKeyRing::codeOfBit(16), -1);
}

TEST(KeyRing, KeysChangingTogetherComeInBitOrder) {
  CHfpKeyRing ring;
  ring.feed(CHfpKeyRing::kNothingPressed);
  ring.feed((CHfpKeyRing::kNothingPressed & ~(1u << 11 | 1u << 4 | 1u << 0)) | 1u << 31 | 1u << 23);
  EXPECT_EQ(drain(ring), (std::vector<int>{17, 1, 0, 19, 14}));
}

TEST(KeyRing, TheFirstSampleReportsHeldKeysButNoTurn) {
  CHfpKeyRing ring;
  EXPECT_EQ(ring.feed(knobs(9, 5) & ~(1u << 4 | 1u << 2)), 2);
  EXPECT_EQ(drain(ring), (std::vector<int>{15, 1}));
  ring.feed(knobs(10, 5));
  // Within one word the turn comes before the keys, and a release is the key's code plus 0x100: 15
  // gives 0x10F.
  EXPECT_EQ(drain(ring), (std::vector<int>{13, 0x10F, 0x101}));
}

TEST(KeyRing, CountRunTakesTheLeadingEqualEvents) {
  CHfpKeyRing ring;
  EXPECT_EQ(ring.countRun(13), 0);
  ring.feed(knobs(0, 0));
  ring.feed(knobs(3, 0));
  ring.feed(knobs(2, 0));
  EXPECT_EQ(ring.countRun(12), 0);
  // Also removes the three events it counts, so the step back is next.
  EXPECT_EQ(ring.countRun(13), 3);
  EXPECT_EQ(ring.get(), 12);
  EXPECT_EQ(ring.get(), -1);
}

TEST(KeyRing, HoldsNineteenEventsAndDropsTheTwentieth) {
  CHfpKeyRing ring;
  ring.setRevision(8);
  ring.feed(knobs(0, 0));
  EXPECT_EQ(ring.feed(knobs(19, 0)), 19);
  // feed returns how many events are waiting, not how many it added, so the dropped one leaves the
  // result at 19.
  EXPECT_EQ(ring.feed(knobs(20, 0)), 19);
  EXPECT_EQ(ring.countRun(13), 19);
  // After the ring emptied, events are queued again.
  EXPECT_EQ(ring.feed(knobs(21, 0)), 1);
}

}  // namespace
