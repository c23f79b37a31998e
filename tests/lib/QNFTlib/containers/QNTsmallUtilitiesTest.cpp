/*
 * Checks two small helpers: an integer map between two ranges that clamps at their ends, and a
 * byte buffer followed by a guard word that shows writes past its end. The buffer test overwrites
 * the guard on purpose to see it reported.
 */
#include <climits>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTguardedBuf.h"
#include "QNFTlib/containers/QNTlinMap.h"

namespace {

TEST(QNTlinMap, MapsAndClampsBothWays) {
  const QNTlinMap map(0, 100, 0, 1000);
  struct Case {
    int in;
    int y;
    int x;
  };
  // The same number is fed to both directions. 150 lies beyond the input range and clamps to 1000,
  // but as an output it is inside and maps back to 150 * 100 / 1000 = 15.
  const Case cases[] = {{50, 500, 5}, {-5, 0, 0},      {150, 1000, 15},
                        {0, 0, 0},    {100, 1000, 10}, {250, 1000, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(map.yOf(c.in), c.y);
    EXPECT_EQ(map.xOf(c.in), c.x);
  }
  EXPECT_TRUE(map.contains(0));
  EXPECT_TRUE(map.contains(100));
  EXPECT_FALSE(map.contains(101));
  EXPECT_FALSE(map.contains(-1));
}

// Rounding down instead would turn -20 / 3 into -7, and the first result would be 3 rather than 4.
TEST(QNTlinMap, FallingMapAndTruncationTowardZero) {
  const QNTlinMap falling(0, 3, 10, -10);
  EXPECT_EQ(falling.yOf(1), 4);   // 10 + 1 * -20 / 3 = 10 - 6
  EXPECT_EQ(falling.yOf(2), -3);  // 10 + 2 * -20 / 3 = 10 - 13
  EXPECT_EQ(falling.yOf(-1), 10);
  EXPECT_EQ(falling.yOf(9), -10);

  const QNTlinMap wide(INT_MIN, INT_MAX, 0, 1000);
  EXPECT_EQ(wide.yOf(0), 500);  // 2^31 * 1000 / (2^32 - 1), beyond 32 bits
}

TEST(QNTguardedBuf, GuardRevealsAWritePastTheEnd) {
  QNTguardedBuf buf;
  EXPECT_FALSE(buf.overrun());
  uint8_t* data = buf.alloc(16);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(buf.size(), 16);
  EXPECT_EQ(data[16], 0x47);  // the guard word, little-endian
  EXPECT_EQ(data[19], 0x17);
  // Index 15 is the last byte that belongs to the caller, so writing it must leave the guard
  // intact.
  data[15] = 0xFF;
  EXPECT_FALSE(buf.overrun());
  data[16] = 0;
  EXPECT_TRUE(buf.overrun());
}

TEST(QNTguardedBuf, EnsureKeepsALargeEnoughBuffer) {
  QNTguardedBuf buf;
  uint8_t* first = buf.ensure(32);
  ASSERT_NE(first, nullptr);
  // The size stays 32 as well: a smaller request neither moves nor shrinks the buffer.
  EXPECT_EQ(buf.ensure(8), first);
  EXPECT_EQ(buf.size(), 32);
  uint8_t* second = buf.ensure(64);
  EXPECT_EQ(buf.size(), 64);
  second[63] = 1;
  EXPECT_FALSE(buf.overrun());

  EXPECT_EQ(buf.alloc(0), nullptr);
  EXPECT_EQ(buf.size(), 0);
  EXPECT_FALSE(buf.overrun());
  buf.alloc(4);
  buf.alloc(8);  // the earlier buffer is freed, not leaked (the leak checker would say)
  EXPECT_EQ(buf.size(), 8);
}

}  // namespace
