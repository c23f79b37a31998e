// One wire item read into a record: complete items of every type and items cut short.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/lean/QNTsvarLean.h"
#include "SvarTestSupport.h"

using svartest::le32;
using svartest::messageOf;

namespace {

// Reads hand-written wire items into a record and checks the returned id, the fields and the
// message cursor. One record is reused for four complete items, so each read has to replace what
// the previous one left. Cut items then show where the cursor stops.
TEST(LeanSvarItem, ReadsCompleteItemsOneByOne) {
  const std::string bytes = le32(7) + le32('u') + le32(4000000000u) + le32(8) + le32('l') +
                            le32(0xfffffffbu) + le32(9) + le32('s') + std::string("sip\0", 4) +
                            le32(10) + le32('b') + le32(3) + "xyz";
  auto msg = messageOf(bytes);
  lean::QNTsvarItem item;
  ASSERT_EQ(item.read(*msg), 7);
  EXPECT_EQ(item.type, 'u');
  EXPECT_EQ(item.uValue, 4000000000u);
  ASSERT_EQ(item.read(*msg), 8);
  EXPECT_EQ(item.lValue, -5);
  // The earlier item left 4000000000 here; reading a signed item clears it.
  EXPECT_EQ(item.uValue, 0u);
  ASSERT_EQ(item.read(*msg), 9);
  EXPECT_STREQ(item.text.text(), "sip");
  ASSERT_EQ(item.read(*msg), 10);
  EXPECT_EQ(item.blockLength, 3);
  // The block points into the message's own payload, so it is usable only as long as that payload
  // is.
  EXPECT_EQ(item.block, msg->payload() + bytes.size() - 3);
  EXPECT_EQ(msg->remaining(), 0);
  char out[4] = "---";
  // Only the exact length copies; asking for 2 of 3 bytes leaves out untouched.
  EXPECT_EQ(item.getBlock(2, out), 0);
  EXPECT_STREQ(out, "---");
  EXPECT_EQ(item.getBlock(3, out), 1);
  EXPECT_STREQ(out, "xyz");
  EXPECT_EQ(item.read(*msg), -1);
  EXPECT_EQ(item.id, -1);
  EXPECT_EQ(item.type, -1);
}

TEST(LeanSvarItem, TruncatedAndUnknownItems) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    int32_t type;
    int readPosAfter;
  };
  // Blocks differ from the other types: a short or negative one still returns its id, and getBlock
  // then refuses it. The short one ends at 12 + 3 = 15.
  const std::vector<Case> cases = {
      {"empty", "", -1, -1, 0},
      {"id only", le32(5), -1, -1, 4},
      {"unknown letter", le32(5) + le32('x') + le32(1), -1, -1, 8},
      {"signed value cut", le32(5) + le32('l') + "ab", -1, -1, 10},
      {"unsigned value missing", le32(5) + le32('u'), -1, -1, 8},
      {"text without NUL", le32(5) + le32('s') + "abc", -1, -1, 11},
      {"block length missing", le32(5) + le32('b') + "a", -1, -1, 9},
      {"block cut short", le32(5) + le32('b') + le32(6) + "abc", 5, 'b', 15},
      {"negative block length", le32(5) + le32('b') + le32(0xffffffffu) + "abc", 5, 'b', 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto msg = messageOf(c.bytes);
    lean::QNTsvarItem item;
    EXPECT_EQ(item.read(*msg), c.result);
    EXPECT_EQ(item.type, c.type);
    EXPECT_EQ(msg->readPos(), c.readPosAfter);
    char out[8] = {};
    EXPECT_EQ(item.getBlock(item.blockLength, out), 0);
  }
}

}  // namespace
