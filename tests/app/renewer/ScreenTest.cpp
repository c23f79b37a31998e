// The progress screen on the simulated panel: text mode (wrapped, centred, one console
// line per change) and bar mode (the warning, the bar at its place, the label, only the
// changed areas sent), read back from the panel and the canvas.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "graphics/GRCbuiltinFonts.h"
#include "platform/portio/sim/SimPanel.h"
#include "renewer/update/ORVANErenewerUI.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;

struct Box {
  int left = 256, top = 64, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The lit pixels of the panel within the area.
Box litBox(int x0 = 0, int y0 = 0, int x1 = 256, int y1 = 64) {
  Box b;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (SimPanel::pixel(x, y) == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Runs of rows with lit pixels: the text's lines, which the 3 pixels of line spacing
// keep apart (a dot of an "i" leaves one blank row inside a line).
int textLines() {
  int lines = 0;
  int blank = 64;
  for (int y = 0; y < 64; ++y) {
    bool lit = false;
    for (int x = 0; x < 256 && !lit; ++x) lit = SimPanel::pixel(x, y) != 0;
    if (lit && blank >= 3) ++lines;
    blank = lit ? 0 : blank + 1;
  }
  return lines;
}

bool panelShowsCanvas(ORVANErenewerUI& ui) {
  const uint32_t* p = ui.canvas().pixels();
  for (int i = 0; i < 256 * 64; ++i) {
    if (SimPanel::pixel(i % 256, i / 256) != static_cast<int>(p[i] & 15)) return false;
  }
  return true;
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    QNFptinit("PT-Main");
    SimPanel::configure({});
    ASSERT_EQ(ui.open(), 0);
  }
  qntest::UnitRoot root;
  QNTastrs console;
  ORVANErenewerUI ui{&console};
};

TEST_F(Screen, OpenShowsTheBlankCanvasAndPlacesTheBar) {
  EXPECT_TRUE(SimPanel::displayOn());
  EXPECT_TRUE(litBox().empty());
  EXPECT_EQ(ui.bar().position(), GRCpoint(20, 35));
  EXPECT_EQ(ui.bar().size(), GRCpoint(216, 26));
  EXPECT_EQ(ui.updates(), 1);
  ui.setStatus("nothing yet");  // no step: no redraw
  EXPECT_EQ(ui.updates(), 1);
  EXPECT_STREQ(console.text(), "");
}

TEST_F(Screen, TextModeCentresTheLastStepAndPrintsALinePerChange) {
  ui.addStep("Kill loggers:", "In Progress...");
  ui.setStatus("Done.");
  EXPECT_STREQ(console.text(), "Kill loggers: In Progress...\nKill loggers: Done.\n");
  EXPECT_TRUE(panelShowsCanvas(ui));
  EXPECT_EQ(textLines(), 2);
  const Box b = litBox();
  // Centred both ways: the cells are, so the ink is within the font's descent.
  EXPECT_LE(std::abs(b.left - (255 - b.right)), 1) << b.left << " " << b.right;
  EXPECT_LE(std::abs(b.top - (63 - b.bottom)), 4) << b.top << " " << b.bottom;
  EXPECT_FALSE(qntest::writeDisplayPng(ui.canvas(), "renewer-text-mode").empty());
}

TEST_F(Screen, ALongStepWrapsAtBlanksAndAWordWiderThanThePanelStaysWhole) {
  ui.addStep("Determine update version:",
             "version 9.9.9 of the software for the studio codec, built on the first of December");
  EXPECT_EQ(textLines(), 4);  // the name, then the status (83 letters of 6 pixels) in three
  Box b = litBox();
  EXPECT_GE(b.left, 0);
  EXPECT_LE(b.right, 255);
  EXPECT_FALSE(qntest::writeDisplayPng(ui.canvas(), "renewer-wrapped").empty());
  const std::string word(60, 'W');
  ui.addStep("Write version info file:", word.c_str());
  b = litBox();
  EXPECT_FALSE(qntest::writeDisplayPng(ui.canvas(), "renewer-long-word").empty());
  EXPECT_TRUE(panelShowsCanvas(ui));
  EXPECT_EQ(textLines(), 2);
  // Cut at the panel's edges, not broken (a W's own blank columns at the cut).
  EXPECT_LE(b.left, 5);
  EXPECT_GE(b.right, 250);
}

TEST_F(Screen, BarModeShowsTheWarningAndTheBarAndSendsOnlyItsChanges) {
  ui.addStep("Program flash memory:", "In Progress...");
  console = "";
  ui.setPercent(0);
  EXPECT_TRUE(ui.barMode());
  EXPECT_TRUE(panelShowsCanvas(ui));
  const Box warning = litBox(0, 0, 256, 32);
  EXPECT_FALSE(warning.empty());
  EXPECT_GE(warning.top, 1);
  EXPECT_LE(std::abs(warning.left - (255 - warning.right)), 1);
  const Box bar = litBox(0, 32, 256, 64);
  EXPECT_EQ(bar.left, 20);
  EXPECT_EQ(bar.right, 235);
  EXPECT_EQ(bar.top, 35);
  EXPECT_EQ(bar.bottom, 60);
  EXPECT_FALSE(qntest::writeDisplayPng(ui.canvas(), "renewer-bar-0").empty());

  uint32_t before = SimPanel::dataBytes();
  ui.setPercent(37);
  const uint32_t step = SimPanel::dataBytes() - before;
  EXPECT_GT(step, 0u);
  EXPECT_LT(step, 216u * 26u / 2u);  // inside the bar only
  EXPECT_DOUBLE_EQ(ui.bar().value(), 0.37);
  EXPECT_TRUE(panelShowsCanvas(ui));
  // Lit bar columns on its first inner row: from 33 for 37 % of 190.
  EXPECT_EQ(litBox(33, 39, 223, 40).right, 33 + 70 - 1);
  EXPECT_EQ(litBox(0, 0, 256, 32).bottom, warning.bottom);  // the warning stays
  EXPECT_FALSE(qntest::writeDisplayPng(ui.canvas(), "renewer-bar-37").empty());

  // The label: the text "37 %" right of the bar, as the bar's own label draws it.
  GRCdisplay reference({256, 64});
  reference.clear(0);
  WICcProgress copy(GRCrect(20, 35, 216, 26));
  copy.setColors(0, 15, 15, 0, 15);
  GRCfontlibS fonts(kGrcBuiltinFonts);
  copy.label.setLibrary(&fonts);
  copy.label.setFont("F9x5m", 0);
  copy.setValue(0.37);
  copy.draw(reference, copy.position());
  for (int y = 35; y < 61; ++y) {
    for (int x = 20; x < 236; ++x) {
      ASSERT_EQ(SimPanel::pixel(x, y), static_cast<int>(reference.pixels()[y * 256 + x] & 15))
          << x << "," << y;
    }
  }

  before = SimPanel::dataBytes();
  ui.setStatus("Failed");  // changes the list only
  EXPECT_EQ(SimPanel::dataBytes(), before);
  EXPECT_STREQ(console.text(), "");
  EXPECT_STREQ(ui.lastStep()->status.text(), "Failed");

  ui.setPercent(170);
  EXPECT_DOUBLE_EQ(ui.bar().value(), 1.0);
  EXPECT_EQ(litBox(33, 39, 223, 40).right, 222);
  EXPECT_STREQ(console.text(), "");

  ui.setPercent(-1);
  EXPECT_FALSE(ui.barMode());
  EXPECT_STREQ(console.text(), "Program flash memory: Failed\n");
  EXPECT_TRUE(panelShowsCanvas(ui));
  EXPECT_EQ(textLines(), 2);
}

TEST(ScreenWithoutDisplay, AnUnknownControllerGivesItsCodeAndTheListStillWorks) {
  QNFptinit("PT-Main");
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  config.controllerId = 0x41;
  SimPanel::configure(config);
  QNTastrs console;
  ORVANErenewerUI ui(&console);
  EXPECT_EQ(ui.open(), kCpldNoController);
  ui.addStep("Kill loggers:", "Done.");
  ui.setPercent(50);
  ui.setPercent(-1);
  EXPECT_STREQ(console.text(), "Kill loggers: Done.\nKill loggers: Done.\n");
  EXPECT_EQ(SimPanel::dataBytes(), 0u);
  EXPECT_TRUE(litBox().empty());
}

}  // namespace
