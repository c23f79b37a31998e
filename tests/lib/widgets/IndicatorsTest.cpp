// Indicator dots and LEDs on a clock moved by hand: the blinking and flashing timers,
// the dot colours, and their pictures in the gallery.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "support/HandTicks.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCuiFonts.h"
#include "widgets/WICcIndic1.h"
#include "widgets/WICcLED1.h"
#include "widgets/WICtimer.h"

namespace {

// A timer host that counts in whole milliseconds. Arming does nothing, so no deadline is served
// until a test calls fire, which advance does.
class HandHost : public WICtimerHostBase {
 public:
  uint64_t now() override { return static_cast<uint64_t>(QNFtickUs() / 1000); }
  void armAt(uint64_t /*deadline*/) override {}
};

// A parent that counts the changes its child reports.
class Watcher : public WICctrlBase {
 public:
  int notify(int code, WICctrlBase* /*sender*/) override {
    if (code == kWicChanged) ++changes;
    return 0;
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  int changes = 0;
};

// The process host is set to null before a test makes its HandHost and again after that host is
// destroyed, so no test inherits the host of another.
class Blinking : public ::testing::Test {
 protected:
  void SetUp() override {
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
    host = std::make_unique<HandHost>();
  }
  void TearDown() override {
    host.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }
  // One step of the clock is 10 ms, so ms has to be a multiple of ten: 300 adds 30 steps, 5 would
  // add none. The clock moves first because fire is given the new time.
  void advance(int ms) {
    clock.now += ms / 10;
    host->fire(host->now());
  }

  qntest::HandTicks clock;
  std::unique_ptr<HandHost> host;
  Watcher watcher;
};

const uint8_t* font() {
  // Static, so the library outlives every control that keeps the returned font pointer.
  static GRCfontlibM library;
  library.setTable(grcUiFontTable());
  return library.findByName("F9x5p");
}

TEST_F(Blinking, SettingTheSameStateTwiceKeepsTheTimer) {
  WICcIndic1 dot;
  dot.parent = &watcher;
  dot.setState(WICcIndic1::kOn, 500);
  EXPECT_EQ(1, watcher.changes);
  const uint64_t deadline = dot.deadline();
  EXPECT_EQ(host->now() + 500, deadline);
  clock.now += 20;  // 200 ms later, nothing fired
  // The same state and period leave the running timer alone. It still ends at 500 ms, which
  // advance(300) reaches exactly; a restart here would move the end to 700 and the dot would still
  // be shown.
  dot.setState(WICcIndic1::kOn, 500);
  EXPECT_EQ(deadline, dot.deadline());
  EXPECT_EQ(1, watcher.changes);
  advance(300);
  EXPECT_FALSE(dot.phaseShown());
  EXPECT_EQ(2, watcher.changes);
  advance(500);
  EXPECT_TRUE(dot.phaseShown());
  EXPECT_EQ(3, watcher.changes);
  dot.parent = nullptr;
}

TEST_F(Blinking, OffOrSteadyDoesNotBlinkAndAStateChangeShowsTheDot) {
  WICcIndic1 dot;
  dot.setState(WICcIndic1::kOff, 500);
  EXPECT_FALSE(dot.isScheduled());
  dot.setState(WICcIndic1::kOn, 0);
  EXPECT_FALSE(dot.isScheduled());
  dot.setState(WICcIndic1::kDimmed, 300);
  advance(300);
  EXPECT_FALSE(dot.phaseShown());
  EXPECT_EQ(0, dot.dotColour());
  // The period is unchanged and the dot is dark, so it is the new state that brings the shown
  // phase back.
  dot.setState(WICcIndic1::kOn, 300);
  EXPECT_TRUE(dot.phaseShown());
}

struct DotCase {
  int32_t state;
  bool dark;
  int64_t colour;  // -1: no dot, the body shows through
  // Equals colour except where that is -1; there the pixel has the body's shade.
  uint32_t centre;
};

TEST_F(Blinking, DotColoursByStateAndPhase) {
  // State 5 is none of the named ones and gives no dot. The 5 expected at its centre is the body's
  // shade, the same as beyond the label.
  const DotCase cases[] = {
      {WICcIndic1::kOff, false, 0, 0},    {WICcIndic1::kOn, false, 15, 15},
      {WICcIndic1::kDimmed, false, 7, 7}, {5, false, -1, 5},
      {WICcIndic1::kOn, true, 0, 0},      {WICcIndic1::kDimmed, true, 0, 0},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.dark ? " dark" : " shown"));
    WICcIndic1 dot;
    dot.setLayout(true, 0, font());
    dot.setLabel("LINK");
    dot.setSize({60, 12});
    dot.setState(c.state, 400);
    // One whole period after setState brings the first dark phase.
    if (c.dark) advance(400);
    EXPECT_EQ(c.colour, dot.dotColour());
    GRCdisplay display({64, 16});
    // No check below expects a 1, so a pixel that draw leaves out is noticed.
    display.clear(1);
    dot.draw(display, {2, 2});
    EXPECT_EQ(c.centre, display.getPixel({2 + 6, 2 + 6}));
    EXPECT_EQ(15u, display.getPixel({2, 2 + 6}));      // the ring's left edge
    EXPECT_EQ(5u, display.getPixel({2 + 45, 2 + 6}));  // the body beyond the label
    const std::string state = c.dark ? "dark" : "state" + std::to_string(c.state);
    EXPECT_TRUE(widgettest::saveGallery(display, "WICcIndic1-" + state));
  }
}

TEST_F(Blinking, RedrawPaintsOnlyTheDot) {
  WICcIndic1 dot;
  dot.setLayout(false, 2, font());
  dot.setSize({40, 10});
  dot.setState(WICcIndic1::kOn, 0);
  GRCdisplay display({48, 12});
  // The body is drawn in 5, as the colour test shows, so a background of 3 would reveal it if
  // redraw painted it.
  display.clear(3);
  dot.redraw(display, {0, 0});
  EXPECT_EQ(15u, display.getPixel({35, 5}));  // the dot at the right end
  EXPECT_EQ(3u, display.getPixel({30, 0}));   // nothing else painted
  EXPECT_EQ(3u, display.getPixel({30, 5}));
}

// Levels after each change of flash(15, 0, 250, 4).
TEST_F(Blinking, AFlashOfFourGivesFourChangesThenStaysAtA) {
  WICcLED1 led;
  led.parent = &watcher;
  // The flash goes to its first level at once, which is the first reported change.
  led.flash(15, 0, 250, 4);
  EXPECT_EQ(15, led.level());
  EXPECT_EQ(1, watcher.changes);
  std::vector<int32_t> levels;
  // Four periods use up the count: 0, 15, 0, 15. The last two show that the level then stays. With
  // the change at the start this makes five reports.
  for (int i = 0; i < 6; ++i) {
    advance(250);
    levels.push_back(led.level());
  }
  EXPECT_EQ((std::vector<int32_t>{0, 15, 0, 15, 15, 15}), levels);
  EXPECT_EQ(5, watcher.changes);
  EXPECT_FALSE(led.isScheduled());
  led.parent = nullptr;
}

TEST_F(Blinking, CountZeroFlashesWithoutEndAndSetLevelStopsIt) {
  WICcLED1 led;
  led.flash(9, 2, 100, 0);
  // A count of 0 is kept as -1, so it is not taken for a flash that has run out.
  EXPECT_EQ(-1, led.flashCount());
  for (int i = 1; i <= 40; ++i) {
    advance(100);
    // The flash starts at 9, so odd changes give 2 and even ones 9.
    ASSERT_EQ(i % 2 == 1 ? 2 : 9, led.level()) << "change " << i;
  }
  EXPECT_TRUE(led.isScheduled());
  led.setLevel(4);
  EXPECT_FALSE(led.isScheduled());
  EXPECT_EQ(0, led.flashPeriod());
  // A full old period passes, to show that no leftover change overwrites the 4.
  advance(100);
  EXPECT_EQ(4, led.level());
}

TEST_F(Blinking, AFlashWithoutPeriodChangesNothingAndLevelsReportOnlyChanges) {
  WICcLED1 led;
  led.parent = &watcher;
  // Without a period even the first level is not taken: the LED stays at 0, not 15.
  led.flash(15, 0, 0, 3);
  EXPECT_EQ(0, led.level());
  EXPECT_FALSE(led.isScheduled());
  led.setLevel(0);
  EXPECT_EQ(0, watcher.changes);
  led.setLevel(8);
  EXPECT_EQ(1, watcher.changes);
  led.flash(8, 1, 100, 2);  // already at a: no report
  EXPECT_EQ(1, watcher.changes);
  led.parent = nullptr;
}

TEST_F(Blinking, TheLedDrawsItsColoursAndLevel) {
  WICcLED1 led;
  led.setLayout(true, 0, font());
  // In order the body, the label and the ring, as the pixels checked below show.
  led.setColors(2, 13, 11);
  led.setLabel("RX");
  led.setSize({40, 12});
  for (const int32_t level : {0, 6, 15}) {
    led.setLevel(level);
    GRCdisplay display({44, 14});
    display.clear(0);
    led.draw(display, {1, 1});
    // The level is itself the shade of the dot. The control is 12 high, so the dot's centre lies 6
    // pixels in from its left and top.
    EXPECT_EQ(static_cast<uint32_t>(level), display.getPixel({1 + 6, 1 + 6}));
    EXPECT_EQ(11u, display.getPixel({1, 1 + 6}));
    EXPECT_EQ(2u, display.getPixel({1 + 36, 1 + 6}));
    // One pixel in the label's shade is enough, so the test does not depend on the shapes of the
    // letters. The scan starts at column 15, to the right of the dot.
    bool labelInk = false;
    for (int px = 15; px < 30; ++px)
      for (int py = 1; py < 13; ++py) labelInk |= display.getPixel({px, py}) == 13;
    EXPECT_TRUE(labelInk);
    EXPECT_TRUE(widgettest::saveGallery(display, "WICcLED1-level" + std::to_string(level)));
  }
}

TEST_F(Blinking, DestroyingABlinkingControlUnlinksItsTimer) {
  auto dot = std::make_unique<WICcIndic1>();
  auto led = std::make_unique<WICcLED1>();
  dot->setState(WICcIndic1::kOn, 100);
  led->flash(1, 2, 100, 0);
  EXPECT_NE(nullptr, host->first());
  dot.reset();
  led.reset();
  EXPECT_EQ(nullptr, host->first());
  // Time passes the old deadlines once more, when a timer still linked would call into a destroyed
  // control.
  advance(100);
}

}  // namespace
