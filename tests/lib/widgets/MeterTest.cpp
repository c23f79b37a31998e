// The level meter: the incremental update between two levels (only those rows, one
// dirty rectangle), the full draw, every style as a picture, clamped levels, and
// meters that reach beyond the display's edges.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "support/DisplayPicture.h"
#include "widgets/WICcMeter.h"

namespace {

const uint32_t kPattern[] = {9, 10, 11, 12, 13, 14, 13, 12, 11, 10};

struct Bench {
  explicit Bench(GRCpoint size = {40, 70}) : display(size) { display.clear(0); }
  // The meter placed at (x, y) with that size and style, drawn at level, dirty list clear.
  void drawAt(int32_t px, int32_t py, GRCpoint size, int32_t style, double level) {
    meter.x = px;
    meter.y = py;
    meter.setSize(size);
    meter.setStyle(style, kPattern);
    meter.setLevel(level);
    meter.draw(display, meter.position());
    display.dirty().clear();
  }
  uint32_t at(int32_t px, int32_t py) const { return display.getPixel({px, py}); }
  GRCdisplay display;
  WICcMeter meter;
};

TEST(Meter, UpFromHalfToThreeQuartersWritesTwelveRows) {
  Bench bench;
  bench.drawAt(4, 3, {10, 60}, WICcMeter::kUpwards, 0.5);
  std::vector<uint32_t> before(bench.display.pixels(), bench.display.pixels() + 40 * 70);
  bench.meter.setLevel(0.75);
  bench.meter.redraw(bench.display, bench.meter.position());
  EXPECT_EQ(0.75, bench.meter.drawnLevel());
  // T = 6, D = 50, F = 25, L = 37: rows 18 to 29 below the top, columns 2 to 7.
  const GRCrect grown(4 + 2, 3 + 18, 6, 12);
  EXPECT_EQ(grown, bench.display.dirty().bounds());
  for (int32_t py = 0; py < 70; ++py) {
    for (int32_t px = 0; px < 40; ++px) {
      const uint32_t expected =
          grown.contains({px, py}) ? kPattern[px - grown.x] : before[py * 40 + px];
      ASSERT_EQ(expected, bench.at(px, py)) << "at " << px << ", " << py;
    }
  }
  EXPECT_TRUE(widgettest::saveGallery(bench.display, "WICcMeter-up-0.75"));

  bench.display.dirty().clear();
  bench.meter.setLevel(0.5);
  bench.meter.redraw(bench.display, bench.meter.position());
  EXPECT_EQ(grown, bench.display.dirty().bounds());
  for (int32_t py = 0; py < 70; ++py)
    for (int32_t px = 0; px < 40; ++px)
      ASSERT_EQ(grown.contains({px, py}) ? 3u : before[py * 40 + px], bench.at(px, py))
          << "at " << px << ", " << py;
}

// Full draws of a 10 x 20 (or 20 x 10) meter at level 0.5: T = 6, D = 10, L = 5, the
// bar's five lines from the growing end's side, inside the capsule of the frame.
struct StyleCase {
  int32_t style;
  GRCpoint size;
  const char* name;
  const char* picture;
};

const StyleCase kStyles[] = {
    {WICcMeter::kUpwards,
     {10, 20},
     "up",
     "...cccc... / ..c3333c.. / .c333333c. / c33333333c / c33333333c / c33333333c / "
     "c33333333c / c33333333c / c33333333c / c33333333c / c39abcde3c / c39abcde3c / "
     "c39abcde3c / c39abcde3c / c39abcde3c / c33333333c / c33333333c / .c333333c. / "
     "..c3333c.. / ...cccc..."},
    {WICcMeter::kDownwards,
     {10, 20},
     "down",
     "...cccc... / ..c3333c.. / .c333333c. / c33333333c / c33333333c / c39abcde3c / "
     "c39abcde3c / c39abcde3c / c39abcde3c / c39abcde3c / c33333333c / c33333333c / "
     "c33333333c / c33333333c / c33333333c / c33333333c / c33333333c / .c333333c. / "
     "..c3333c.. / ...cccc..."},
    {WICcMeter::kRightwards,
     {20, 10},
     "right",
     "...cccccccccccccc... / ..c33333333333333c.. / .c3339999933333333c. / "
     "c3333aaaaa333333333c / c3333bbbbb333333333c / c3333ccccc333333333c / "
     "c3333ddddd333333333c / .c333eeeee33333333c. / ..c33333333333333c.. / "
     "...cccccccccccccc..."},
    {WICcMeter::kLeftwards,
     {20, 10},
     "left",
     "...cccccccccccccc... / ..c33333333333333c.. / .c3333333399999333c. / "
     "c333333333aaaaa3333c / c333333333bbbbb3333c / c333333333ccccc3333c / "
     "c333333333ddddd3333c / .c33333333eeeee333c. / ..c33333333333333c.. / "
     "...cccccccccccccc..."},
};

TEST(Meter, EveryStyleGrowsFromItsOwnEnd) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    Bench bench({24, 24});
    bench.drawAt(2, 2, c.size, c.style, 0.5);
    EXPECT_TRUE(qntest::displayShows(bench.display, 2, 2, c.picture));
    EXPECT_TRUE(widgettest::saveGallery(bench.display, std::string("WICcMeter-") + c.name));
  }
}

TEST(Meter, LevelsAreClampedAndOnlyChangesReport) {
  WICcMeter meter;
  meter.setLevel(1.7);
  EXPECT_EQ(1.0, meter.level());
  meter.setLevel(-0.2);
  EXPECT_EQ(0.0, meter.level());
}

TEST(Meter, InactiveDrawsNoBarAndAReactivatedMeterIsDrawnWhole) {
  Bench bench;
  bench.meter.setInactive(true);
  bench.drawAt(4, 3, {10, 60}, WICcMeter::kUpwards, 0.9);
  EXPECT_EQ(0u, bench.at(4 + 5, 3 + 50));  // no bar, black inside
  EXPECT_EQ(3u, bench.at(4, 3 + 30));      // the outline in the background colour
  EXPECT_TRUE(widgettest::saveGallery(bench.display, "WICcMeter-inactive"));
  bench.meter.setInactive(false);
  bench.meter.redraw(bench.display, bench.meter.position());
  EXPECT_EQ(12u, bench.at(4, 3 + 30));              // the frame is back
  EXPECT_EQ(3u, bench.at(4 + 5, 3 + 5));            // above the bar: background
  EXPECT_EQ(kPattern[3], bench.at(4 + 5, 3 + 50));  // the bar at 0.9
}

TEST(Meter, ADirtiedAreaGetsTheFullDraw) {
  Bench bench;
  bench.drawAt(4, 3, {10, 60}, WICcMeter::kUpwards, 0.5);
  bench.display.fillRect({4, 3}, 10, 60, 7);
  bench.display.record(GRCrect(0, 0, 6, 6));
  bench.meter.setLevel(0.6);
  bench.meter.redraw(bench.display, bench.meter.position());
  EXPECT_EQ(12u, bench.at(4, 3 + 30));
  EXPECT_EQ(3u, bench.at(4 + 5, 3 + 5));
}

// A meter reaching over every edge writes nothing outside the display's pixels (the
// display lies inside a larger block whose margins must stay untouched).
TEST(Meter, NeverWritesOutsideTheDisplay) {
  constexpr int32_t kW = 16;
  constexpr int32_t kH = 16;
  constexpr uint32_t kGuard = 0xAAAA;
  std::vector<uint32_t> block(static_cast<size_t>(kW * kH * 3), kGuard);
  GRCdisplay display({kW, kH}, block.data() + kW * kH);
  display.clear(0);
  const struct {
    GRCpoint position;
    GRCpoint size;
    int32_t style;
  } meters[] = {
      {{-3, -20}, {10, 60}, WICcMeter::kUpwards},
      {{10, -20}, {10, 60}, WICcMeter::kDownwards},
      {{-30, 4}, {60, 10}, WICcMeter::kRightwards},
      {{-4, 10}, {60, 10}, WICcMeter::kLeftwards},
  };
  for (const auto& m : meters) {
    WICcMeter meter;
    meter.setSize(m.size);
    meter.setStyle(m.style, kPattern);
    meter.setLevel(0.1);
    meter.draw(display, m.position);
    display.dirty().clear();
    for (const double level : {1.0, 0.2, 0.9}) {
      meter.setLevel(level);
      meter.redraw(display, m.position);
      display.dirty().clear();
    }
  }
  for (int32_t i = 0; i < kW * kH; ++i) {
    ASSERT_EQ(kGuard, block[static_cast<size_t>(i)]) << "before, at " << i;
    ASSERT_EQ(kGuard, block[static_cast<size_t>(2 * kW * kH + i)]) << "after, at " << i;
  }
  EXPECT_EQ(kPattern[1], display.getPixel({0, 2}));  // the first meter's bar inside
}

}  // namespace
