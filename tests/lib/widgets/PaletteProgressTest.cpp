// The palette's ramp and frames, and the progress bar, against pictures drawn by hand.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfontlib.h"
#include "support/DisplayPicture.h"
#include "widgets/WICcProgress.h"
#include "widgets/WICpalette.h"

namespace {

TEST(Palette, IdentityClampAndAssign) {
  WICpalette palette;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t>(i), palette.get(i));
  EXPECT_EQ(0u, palette.get(-3));
  EXPECT_EQ(15u, palette.get(20));
  WICpalette other;
  other.setRamp(0x000000, 0xFFFFFF);
  palette.assign(other);
  EXPECT_EQ(0xFFFFFFu, palette.get(15));
}

TEST(Palette, RampsChannelByChannel) {
  WICpalette palette;
  palette.setRamp(0x000000, 0xFFFFFF);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0x111111u * static_cast<uint32_t>(i), palette.get(i));
  palette.setRamp(0xFF0010, 0x00FF00);  // falling red, rising green, blue 16 -> 0
  EXPECT_EQ(0xFF0010u, palette.get(0));
  EXPECT_EQ(0x00FF00u, palette.get(15));
  // Blue: step -16/15, entry 1 is 16 + trunc(-1.07) = 15; red entry 1 is 255 - 17.
  EXPECT_EQ(0xEE110Fu, palette.get(1));
  palette.setRamp(0x000000, 0x000064);  // step 6.67: truncated, not rounded
  EXPECT_EQ(6u, palette.get(1));
  EXPECT_EQ(13u, palette.get(2));
  EXPECT_EQ(100u, palette.get(15));
}

struct FrameCase {
  int w, h, base;
  const char* picture;
};

// Drawn from the corner table: '.' is a pixel left alone (or shade 0).
const FrameCase kFrames[] = {
    {14, 14, 2,
     ".............. / "
     "....666666.... / "
     "..666....666.. / "
     "..6........6.. / "
     ".661111111166. / "
     ".633333333336. / "
     ".644444444446. / "
     ".655555555556. / "
     ".666666666666. / "
     ".677777777776. / "
     "..8888888888.. / "
     "..9999999999.. / "
     "....aaaaaa.... / "
     ".............."},
    {20, 12, 13,
     "...99999999999999... / "
     ".999############999. / "
     ".9###aaaaaaaaaa###9. / "
     "99#bbbbbbbbbbbbbb#99 / "
     "9##cccccccccccccc##9 / "
     "9##################9 / "
     "9##################9 / "
     "9##################9 / "
     "99################99 / "
     ".9################9. / "
     ".999############999. / "
     "...99999999999999..."},
    {16, 3, 8,
     "...4444444444... / "
     ".444cccccccc444. / "
     ".4ccc555555ccc4."},
    {12, 8, 8,
     "...444444... / "
     ".444cccc444. / "
     ".4ccc55ccc4. / "
     "44c666666c44 / "
     "4cc777777cc4 / "
     "4c########c4 / "
     ".444####444. / "
     "...444444..."},
};

TEST(Palette, FramesMatchTheCornerTable) {
  for (const FrameCase& c : kFrames) {
    GRCdisplay display({40, 20});
    display.clear(0);
    display.dirty().clear();
    WICpalette palette;
    palette.drawFrame(display, {3, 2}, {c.w, c.h}, c.base);
    EXPECT_TRUE(qntest::displayShows(display, 3, 2, c.picture))
        << c.w << "x" << c.h << " base " << c.base;
    EXPECT_EQ(GRCrect(3, 2, c.w, c.h), display.dirty().bounds());
    qntest::writeDisplayPng(display, "widgets-frame-" + std::to_string(c.w) + "x" +
                                         std::to_string(c.h) + "-" + std::to_string(c.base));
  }
}

TEST(Palette, TransparentShadesLeaveThePixels) {
  GRCdisplay display({20, 12});
  display.clear(7);
  WICpalette palette;
  palette.set(4, kGrcNoColour);  // the outline of base 8
  palette.drawFrame(display, {0, 0}, {16, 3}, 8);
  EXPECT_TRUE(qntest::displayShows(display, 0, 0,
                                   "7777777777777777 / 7777cccccccc7777 / 77ccc555555ccc77"));
}

TEST(Palette, FramesNeverWriteOutsideTheDisplay) {
  GRCdisplay whole({40, 20});
  whole.clear(0);
  WICpalette palette;
  palette.drawFrame(whole, {10, 5}, {20, 12}, 13);
  // The same frame hanging over every edge of a smaller display, through a guard row.
  uint32_t store[12 * 8 + 16];
  for (uint32_t& v : store) v = 0xABCD;
  GRCdisplay small({12, 8}, store);
  small.clear(0);
  palette.drawFrame(small, {-4, -2}, {20, 12}, 13);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(whole.getPixel({x + 14, y + 7}), small.getPixel({x, y})) << x << "," << y;
    }
  }
  for (int i = 12 * 8; i < 12 * 8 + 16; ++i) EXPECT_EQ(0xABCDu, store[i]);
  palette.drawFrame(small, {100, 100}, {20, 12}, 13);
  palette.drawFrame(small, {-50, -50}, {20, 12}, 13);
  palette.drawFrame(small, {0, 0}, {0, 5}, 13);
  for (int i = 12 * 8; i < 12 * 8 + 16; ++i) EXPECT_EQ(0xABCDu, store[i]);
}

// A progress bar with the library's 7-pixel font for its label.
struct Bar {
  Bar() : library(kGrcBuiltinFonts), progress(GRCrect(0, 0, 100, 16)) {
    progress.label.setLibrary(&library);
    progress.setColors(0, 15, 10, 0, 15);
  }
  void useFont() { EXPECT_EQ(1, progress.label.setFont("F7x5p", 0)); }
  // Draws on a fresh display of the bar's size filled with fill.
  void draw(uint32_t fill = 3) {
    display.clear(fill);
    progress.redraw(display, {0, 0});
  }
  // Pixels of value v in columns [x0, x1) of the bar's inner rows.
  int count(uint32_t v, int x0, int x1) const {
    int n = 0;
    for (int y = 4; y < 12; ++y) {
      for (int x = x0; x < x1; ++x) n += display.getPixel({x, y}) == v ? 1 : 0;
    }
    return n;
  }
  GRCfontlibS library;
  WICcProgress progress;
  GRCdisplay display{GRCpoint{100, 16}};
};

TEST(Progress, HalfWayPutsTheLabelIntoTheRest) {
  Bar bar;
  bar.useFont();
  EXPECT_EQ(-1.0, bar.progress.value());
  bar.progress.setValue(0.5);
  bar.draw();
  EXPECT_EQ(0.5, bar.progress.shownValue());
  EXPECT_STREQ("50 %", bar.progress.label.text());
  // The bar: 42 columns from x = 8, wholly in the bar colour.
  EXPECT_EQ(42 * 8, bar.count(10, 8, 50));
  EXPECT_EQ(0, bar.count(10, 50, 92));
  // The label in the rest, white on the background, and nowhere else.
  EXPECT_GT(bar.count(15, 50, 92), 10);
  EXPECT_EQ(0, bar.count(15, 8, 50));
  EXPECT_EQ(15u, bar.display.getPixel({50, 0}));  // the frame at the top edge
  EXPECT_TRUE(qntest::keptAsPng(bar.display, "widgets-progress-half"));
}

TEST(Progress, AboveOneShowsAHundredPercent) {
  Bar bar;
  bar.useFont();
  bar.progress.setValue(1.7);
  EXPECT_EQ(1.0, bar.progress.value());
  bar.draw();
  EXPECT_STREQ("100 %", bar.progress.label.text());
  EXPECT_GT(bar.count(0, 8, 92), 10);  // black text on the bar
  EXPECT_EQ(0, bar.count(15, 8, 92));
  EXPECT_EQ(84 * 8, bar.count(10, 8, 92) + bar.count(0, 8, 92));
  qntest::writeDisplayPng(bar.display, "widgets-progress-full");
  char buffer[4];
  bar.progress.formatLabel(buffer, sizeof buffer);  // bounded: cut, never overrun
  EXPECT_STREQ("100", buffer);
}

TEST(Progress, NoValueNoBarAndNoFontNoLabel) {
  Bar bar;
  bar.useFont();
  bar.draw();
  EXPECT_EQ(0, bar.count(10, 0, 100));
  EXPECT_EQ(nullptr, bar.progress.label.text());
  Bar bare;  // no font: the bar without a label
  bare.progress.setValue(0.25);
  bare.draw();
  EXPECT_EQ(21 * 8, bare.count(10, 8, 29));
  EXPECT_EQ(0, bare.count(15, 29, 92));
  EXPECT_EQ(nullptr, bare.progress.label.text());
  // A bar too low for the font shows no label: the picture of a bar without a font.
  Bar low, lowBare;
  low.useFont();
  for (Bar* b : {&low, &lowBare}) {
    b->progress.setSize({100, 12});
    b->progress.setValue(0.5);
    b->draw();
  }
  EXPECT_STREQ("50 %", low.progress.label.text());
  EXPECT_EQ(0, std::memcmp(low.display.pixels(), lowBare.display.pixels(), 100 * 16 * 4));
}

TEST(Progress, TransparentBackgroundPaintsABlackCapsule) {
  Bar bar;
  bar.progress.setColors(kGrcNoColour, 15, 10, 0, 15);
  bar.draw(7);
  EXPECT_EQ(7u, bar.display.getPixel({0, 0}));   // outside the capsule's corner
  EXPECT_EQ(0u, bar.display.getPixel({50, 8}));  // inside it
  EXPECT_EQ(15u, bar.display.getPixel({50, 0}));
  qntest::writeDisplayPng(bar.display, "widgets-progress-capsule");
}

// Counts the changes the bar reports.
class Watched : public WICcProgress {
 public:
  int notify(int code, WICctrlBase* sender) override {
    if (code == kWicChanged) ++changes;
    return WICcProgress::notify(code, sender);
  }
  int changes = 0;
};

TEST(Progress, SetValueReportsOnlyChanges) {
  Watched bar;
  EXPECT_FALSE(bar.setFocus(true));
  bar.setValue(0.3);
  bar.setValue(0.3);
  EXPECT_EQ(1, bar.changes);
  bar.setValue(2.0);
  bar.setValue(1.5);  // both stored as 1.0
  EXPECT_EQ(2, bar.changes);
  bar.setValue(-0.5);
  EXPECT_EQ(-0.5, bar.value());
  const WICcProgress placed(GRCrect(4, 5, 60, 14));
  EXPECT_EQ(GRCrect(4, 5, 60, 14), placed.rect());
}

}  // namespace
