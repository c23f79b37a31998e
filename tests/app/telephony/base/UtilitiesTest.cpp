// The call engine's utilities with a hand-driven clock source: the seconds counter,
// the wall clock, the polled timer; the address texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/CTimer.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/TelephonyClock.h"

namespace {

class HandClock : public TelephonyClock::Source {
 public:
  int64_t ticks() override { return tick; }
  int64_t ticksPerSecond() override { return 100; }
  uint64_t wallMs() override { return wall; }
  int64_t tick = 0;
  uint64_t wall = 0;
};

class Clocks : public testing::Test {
 protected:
  void SetUp() override { TelephonyClock::setSource(&clock); }
  void TearDown() override { TelephonyClock::setSource(nullptr); }
  HandClock clock;
};

TEST_F(Clocks, SecondsCountFromTheFirstCall) {
  clock.tick = 12345;
  EXPECT_EQ(0, secondsSinceStart());
  clock.tick = 12399;
  EXPECT_EQ(0, secondsSinceStart());
  clock.tick = 12400;
  EXPECT_EQ(1, secondsSinceStart());
  clock.tick = 12345 + 360000;
  EXPECT_EQ(3600, secondsSinceStart());
}

TEST_F(Clocks, WallMillisecondsWrap) {
  clock.wall = 0x100000005ull;
  EXPECT_EQ(5u, currentTimeMs());
  clock.wall = 1'700'000'000'123ull;
  EXPECT_EQ(static_cast<uint32_t>(1'700'000'000'123ull), currentTimeMs());
}

int fired = 0;
void onTimer(void* arg) { fired += *static_cast<int*>(arg); }

TEST_F(Clocks, TimerFiresOnWholeSecondsOfItsInterval) {
  secondsSinceStart();
  int step = 1;
  fired = 0;
  CTimer timer;
  EXPECT_STREQ("Default", timer.name());
  timer.setCallback(onTimer);
  timer.setArgument(&step);
  EXPECT_EQ(0u, timer.check());  // not running
  EXPECT_EQ(1, timer.start(1'500'000, "panic"));
  EXPECT_STREQ("panic", timer.name());
  // 1.5 s is cut to 1 s: it fires at every whole second.
  std::vector<int> firedAt;
  for (int t = 0; t <= 400; t += 50) {
    clock.tick = t;
    if (timer.check() == 1) firedAt.push_back(t);
  }
  EXPECT_EQ((std::vector<int>{100, 200, 300, 400}), firedAt);
  EXPECT_EQ(4, fired);
  timer.stop();
  clock.tick = 1000;
  EXPECT_EQ(0u, timer.check());
  // Below a second it fires at every check.
  timer.start(300'000);
  EXPECT_EQ(1u, timer.check());
  EXPECT_EQ(1u, timer.check());
  EXPECT_STREQ("panic", timer.name());
}

TEST(IpText, DottedTextsRotateThrough64Buffers) {
  const char* first = ipText(0x7F000001);
  EXPECT_STREQ("127.0.0.1", first);
  EXPECT_STREQ("10.1.2.254", ipText(0x0A0102FE));
  for (int i = 0; i < 62; ++i) ipText(static_cast<uint32_t>(i));
  EXPECT_STREQ("127.0.0.1", first);  // 63 calls later still valid
  ipText(0);
  EXPECT_STREQ("0.0.0.0", first);  // the 64th reuses it
}

}  // namespace
