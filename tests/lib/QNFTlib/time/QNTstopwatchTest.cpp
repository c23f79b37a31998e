// The stopwatch and the longest-gap meter on an injected microsecond clock.
#include <cstdint>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTstopwatch.h"

namespace {

// Shared by the tests and moved only by hand, which makes the elapsed times exact. SetUp puts it
// back to 1000000 so that no test depends on the one before.
int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

class Stopwatch : public ::testing::Test {
 protected:
  void SetUp() override { fakeNow = 1000000; }
};

// Running phases add up while idle time is left out: 300 + 200 gives 500, and 25 more after the
// restart gives 525.
TEST_F(Stopwatch, CountsOnlyWhileRunning) {
  QNTstopwatch watch(false, &fakeClock);
  EXPECT_FALSE(watch.running());
  fakeNow += 500;
  EXPECT_EQ(watch.read(), 0);
  watch.start();
  fakeNow += 300;
  EXPECT_EQ(watch.read(), 300);
  watch.start();  // already running: the start time stays
  fakeNow += 200;
  watch.stop();
  EXPECT_EQ(watch.read(), 500);
  fakeNow += 10000;
  watch.stop();
  EXPECT_EQ(watch.read(), 500);
  watch.start();
  fakeNow += 25;
  EXPECT_EQ(watch.read(), 525);
}

// After a reset the count is 0, but a running watch goes on from the current time and a stopped
// one stays stopped.
TEST_F(Stopwatch, ResetKeepsARunningWatchRunningFromNow) {
  QNTstopwatch watch(true, &fakeClock);
  fakeNow += 700;
  watch.reset();
  EXPECT_EQ(watch.read(), 0);
  EXPECT_TRUE(watch.running());
  fakeNow += 40;
  EXPECT_EQ(watch.read(), 40);
  watch.stop();
  watch.reset();
  fakeNow += 99;
  EXPECT_EQ(watch.read(), 0);
}

// The inner blocks end the watch's life, and its destructor then writes to total. The old value is
// the starting point, 5 + 1200 = 1205, and a watch that never ran leaves it unchanged.
TEST_F(Stopwatch, InitialTimeAndTargetAtDestruction) {
  int64_t total = 5;
  {
    QNTstopwatch watch(&total, true, &fakeClock);
    fakeNow += 1200;
  }
  EXPECT_EQ(total, 1205);
  {
    QNTstopwatch watch(&total, false, &fakeClock);
    fakeNow += 1200;
  }
  EXPECT_EQ(total, 1205);
  QNTstopwatch preset(int64_t{3000}, true, &fakeClock);
  fakeNow += 7;
  EXPECT_EQ(preset.read(), 3007);
}

// Only a strictly longer gap counts as a new longest one, so the second 100 reports false. The
// first gap is measured from construction.
TEST_F(Stopwatch, MaxIntervalKeepsTheLongestGap) {
  QNTmaxInterval gaps(&fakeClock);
  EXPECT_EQ(gaps.last(), 1000000);
  struct Step {
    int64_t after;
    bool longest;
    int64_t maxGap;
  };
  const Step steps[] = {{100, true, 100}, {50, false, 100}, {100, false, 100},
                        {101, true, 101}, {0, false, 101},  {5000, true, 5000}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    fakeNow += s.after;
    EXPECT_EQ(gaps.tick(), s.longest);
    EXPECT_EQ(gaps.maxGap(), s.maxGap);
    EXPECT_EQ(gaps.last(), fakeNow);
  }
  fakeNow += 9000;
  // Moves the reference time without recording the 9000 as a gap. The next gap of 10 is not a new
  // longest, so the earlier maximum was not cleared either.
  gaps.restart();
  fakeNow += 10;
  EXPECT_FALSE(gaps.tick());
}

}  // namespace
