// The status window through the built programs: the audio levels that a writer of the
// meter share puts there moving the overview page's meters, ESC held on the panel
// bringing up the version page, and the GPIO states that hardware reports when the
// simulated parallel port's inputs change.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"

namespace uitest {
namespace {

constexpr int kEsc = 15;
constexpr int kMeterLevel = 11;  // the brighter half of a meter's bar

// Bright pixels inside a level meter's frame on the overview page.
int meterFill(int x, int y) { return litPixels(x + 1, y + 1, 87, 8, kMeterLevel); }

bool statusWindowUp(UiUnit& u) {
  if (!u.firstPoll()) return false;
  u.panel->click(kEsc);
  return u.until("the overview page", statusOverviewShown, 10s);
}

TEST(UiStatus, MeterShareMovesTheOverviewMeters) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(statusWindowUp(u));
  // The share that ui made holds zeros: 0 dB, full meters.
  EXPECT_TRUE(u.until(
      "full meters", [] { return meterFill(136, 0) > 200; }, 10s));
  ASSERT_TRUE(writeMeterShare(-400, -400, -400, -400));
  EXPECT_TRUE(u.until(
      "empty meters", [] { return meterFill(136, 0) < 10; }, 10s));
  // Levels 0 and 1 are the received pair, 2 and 3 the transmitted one.
  ASSERT_TRUE(writeMeterShare(0, -400, -400, -200));
  const bool moved = u.until(
      "the meters",
      [] {
        return meterFill(136, 0) > 200 && meterFill(136, 9) < 10 && meterFill(20, 0) < 10 &&
               meterFill(20, 9) > 80 && meterFill(20, 9) < 180;
      },
      10s);
  EXPECT_TRUE(moved) << meterFill(136, 0) << " " << meterFill(136, 9) << " " << meterFill(20, 0)
                     << " " << meterFill(20, 9);
  // Falling levels follow, halving the distance each poll.
  ASSERT_TRUE(writeMeterShare(-400, -400, -400, -400));
  EXPECT_TRUE(u.until(
      "empty meters", [] { return meterFill(136, 0) < 10; }, 10s));
}

TEST(UiStatus, EscHeldBringsUpTheVersionPage) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(mainMenuShown());
  ASSERT_TRUE(u.panel->press(kEsc));
  EXPECT_TRUE(u.until(
      "the version page", [] { return statusVersionPageShown() && scrollThumbAtBottom(); }, 15s));
  ASSERT_TRUE(u.panel->release(kEsc));
}

// Whether GPIO indicator k (1..8) of page 1 shows its dot lit.
bool gpioOn(bool input, int k) {
  return litPixels(51 + 25 * (k - 1) + 3, (input ? 43 : 54) + 3, 4, 4, 15) >= 12;
}

TEST(UiStatus, GpioInputsThatHardwareReports) {
  QN_IN_PRIVATE_NETWORK();
  platform::SimPanel::setParallelInputs(0);
  UiUnit u;
  const qntest::Program hardware(qntest::programPath("hardware"),
                                 {"-log", "conso", "-logudp", "127.0.0.1"},
                                 u.unit.root().real("/var/log/hardware.out"));
  ASSERT_TRUE(u.unit.log().waitFor("Hardware-1: Connected to server."));
  ASSERT_TRUE(statusWindowUp(u));
  u.panel->turnMain(1);
  ASSERT_TRUE(u.until(
      "page 1", [] { return litPixels(0, 43, 40, 21) > 30; }, 10s));
  for (int k = 1; k <= 8; ++k) EXPECT_FALSE(gpioOn(true, k)) << k;
  platform::SimPanel::setParallelInputs(0x81);
  EXPECT_TRUE(u.until(
      "inputs 1 and 8", [] { return gpioOn(true, 1) && gpioOn(true, 8) && !gpioOn(true, 2); },
      10s));
  for (int k = 2; k <= 7; ++k) EXPECT_FALSE(gpioOn(true, k)) << k;
}

}  // namespace
}  // namespace uitest
