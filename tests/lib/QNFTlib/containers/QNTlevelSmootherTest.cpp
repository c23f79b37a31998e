#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTlevelSmoother.h"

namespace {

TEST(QNTlevelSmoother, FollowsReadingsByTheTimeBetweenThem) {
  struct Step {
    uint64_t now;
    double x;
    double value;
  };
  // Rate 2 per second: a reading 0.25 s after the previous one moves the value half
  // way; one more than 0.5 s after it replaces the value.
  const Step steps[] = {
      {1000000, 0.8, 0.8},    // the first reading is taken as it is
      {1250000, 0.0, 0.4},    // k = 0.5
      {1350000, 1.0, 0.52},   // k = 0.2
      {2000000, 0.3, 0.3},    // k = 1.3
      {2000000, 1.0, 0.3},    // no time passed
      {2100000, 7.0, 0.44},   // clamped to 1, k = 0.2
      {2350000, -3.0, 0.22},  // clamped to 0, k = 0.5
  };
  QNTlevelSmoother smoother(2.0);
  EXPECT_EQ(smoother.lastTimeUs(), 0u);
  EXPECT_EQ(smoother.value(), 0.0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    smoother.update(s.now, s.x);
    EXPECT_NEAR(smoother.value(), s.value, 1e-12);
    EXPECT_EQ(smoother.lastTimeUs(), s.now);
  }
}

TEST(QNTlevelSmoother, SetClampsAndStartsFromThere) {
  QNTlevelSmoother smoother(1.0);
  smoother.set(5000000, 1.5);
  EXPECT_EQ(smoother.value(), 1.0);
  smoother.update(5500000, 0.0);  // k = 0.5
  EXPECT_NEAR(smoother.value(), 0.5, 1e-12);
  smoother.set(0, -1.0);
  EXPECT_EQ(smoother.value(), 0.0);
  smoother.update(9000000, 0.6);  // no previous time again
  EXPECT_NEAR(smoother.value(), 0.6, 1e-12);
}

}  // namespace
