// The hardware process's beeper timer on its own clock: a melody's deadlines step by
// step, also with the console closed, a melody replacing one that plays, and the timer
// leaving its loop when the beeper goes.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselFDSET.h"
#include "hardware/hw/MyBeeper.h"
#include "support/UnitRoot.h"

namespace {

TEST(MyBeeper, ClosedConsoleStillTakesTheMelodysTime) {
  qntest::UnitRoot root;
  MyBeeper beeper;
  ASSERT_EQ(-1, beeper.open()) << "no console in this root";
  int64_t now = 1'000'000;
  int64_t deadline = beeper.play("a4h4", now);
  EXPECT_EQ(now + 250'000, deadline);
  now = deadline;
  deadline = beeper.onTimer(now);
  EXPECT_EQ(now + 250'000, deadline) << "the second step";
  EXPECT_EQ(0, beeper.onTimer(deadline)) << "the end stops the timer";
  EXPECT_EQ(-1, beeper.stepIndex());
}

TEST(MyBeeper, NewMelodyRestartsAtItsFirstStepOnTheLoop) {
  qntest::UnitRoot root;
  root.writeFile("/dev/console", "");
  int64_t clock = 0;
  QNTselFDSET loop([&clock] { return clock; });
  auto beeper = std::make_unique<MyBeeper>();
  ASSERT_EQ(0, beeper->open());
  loop.addTim(beeper.get(), beeper->play("a1a1", 0));
  EXPECT_EQ(1, beeper->stepIndex());
  EXPECT_EQ(500'000 + 125'000, beeper->play("E5", 500'000)) << "replaces the first at once";
  EXPECT_EQ(1, beeper->stepIndex());
  EXPECT_TRUE(beeper->isActive());
  fd_set w, r, e;
  int64_t earliest = 0;
  loop.prepare(w, r, e, earliest);
  EXPECT_EQ(625'000, earliest);
  beeper.reset();
  loop.prepare(w, r, e, earliest);
  EXPECT_EQ(-1, earliest) << "the destroyed beeper left the loop";
}

TEST(MyBeeper, EmptyMelodyEndsAtOnce) {
  MyBeeper beeper;
  EXPECT_EQ(7, beeper.play("", 7));
  EXPECT_EQ(0, beeper.onTimer(7));
}

}  // namespace
