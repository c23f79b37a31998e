/*
 * Runs the panel object, its controllers and the change writer against a simulated panel and
 * compares what arrives there with the canvas. Pixels go from the canvas through the writer and
 * the controller to the link, and one test puts a counting link in that path to see how much is
 * sent. SimPanel is reached through static calls, so the tests that use it make a UnitRoot and
 * configure it before they open or probe anything. The last test needs no panel: its writer only
 * records the rectangles it is given.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/CHgenericWriteChanges.h"
#include "QNFTlib/drivers/MyFAKEOLED.h"
#include "QNFTlib/drivers/MyOEL1M4005.h"
#include "QNFTlib/drivers/MyTOD9M0026.h"
#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCboxF.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;

// Every pixel of the panel equals the canvas's low nibble.
int wrongPixels(const GRCdisplay& canvas) {
  // Only the low four bits are compared, so 0x1B and 0x0B count as the same grey. Rows follow each
  // other without a gap: pixel (5, 3) is word 3 * 256 + 5 = 773.
  int wrong = 0;
  const uint32_t* p = canvas.pixels();
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (SimPanel::pixel(x, y) != static_cast<int>(p[y * 256 + x] & 15)) ++wrong;
    }
  }
  return wrong;
}

// Describes what the simulated board answers and the encoder modulus that open must derive from
// it. In the list below type 1 changes from 16 to 64 at version 8, while both type 2 boards stay
// at 16.
struct Board {
  uint8_t type, version;
  bool atSecondaryBase;
  uint8_t controller;
  int modulus;
};

class FrontPanelOpen : public ::testing::TestWithParam<Board> {};

TEST_P(FrontPanelOpen, FindsTheControllerSwitchesOnAndShowsTheCanvas) {
  qntest::UnitRoot root;
  const Board& b = GetParam();
  platform::SimPanelConfig config;
  if (b.atSecondaryBase) {
    // With 0xFF in both registers of the first base, open has to settle on 0x0A00.
    config.typeAtD000 = config.versionAtD000 = 0xFF;
    config.typeAt0A00 = b.type;
    config.versionAt0A00 = b.version;
  } else {
    config.typeAtD000 = b.type;
    config.versionAtD000 = b.version;
  }
  config.controllerId = b.controller;
  SimPanel::configure(config);

  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(), 0);
  EXPECT_EQ(panel.port, b.atSecondaryBase ? 0x0A00 : 0xD000);
  EXPECT_EQ(panel.type, b.type);
  EXPECT_EQ(panel.version, b.version);
  EXPECT_EQ(panel.keyRing.modulus(), b.modulus);
  EXPECT_TRUE(SimPanel::displayOn());
  EXPECT_FALSE(SimPanel::allPixelsOn());
  // dynamic_cast gives null for an object of another class, so this checks which controller open
  // chose for the id.
  if (b.controller == 0x3C) {
    EXPECT_NE(dynamic_cast<MyTOD9M0026*>(panel.controller()), nullptr);
  } else {
    EXPECT_NE(dynamic_cast<MyOEL1M4005*>(panel.controller()), nullptr);
  }
  ASSERT_NE(panel.writer(), nullptr);
  EXPECT_EQ(panel.canvas().width(), 256);
  EXPECT_EQ(panel.canvas().height(), 64);
  EXPECT_TRUE(panel.canvas().ownsPixels());

  GRCboxF box({5, 3}, {40, 20}, 11);
  panel.canvas().draw(box);
  panel.update();
  EXPECT_EQ(wrongPixels(panel.canvas()), 0);
  // Looks at one pixel of the box by itself, since a canvas and a panel that were both blank would
  // also pass the comparison above.
  EXPECT_EQ(SimPanel::pixel(5, 3), 11);

  panel.setContrast(250);
  // The same request for 250 ends as a different brightness for each controller: 255 with id 0x3C
  // and 32 with id 0x3D.
  EXPECT_EQ(SimPanel::brightness(), b.controller == 0x3C ? 255 : 32);
  panel.setDisplayMode(2);
  EXPECT_TRUE(SimPanel::allPixelsOn());
  panel.setDisplayMode(0);
  EXPECT_FALSE(SimPanel::displayOn());
  // On Linux, iopl 3 lets a process use the I/O ports directly. The list shows that it was asked
  // for once and that nothing else was recorded.
  EXPECT_EQ(root.actions(), std::vector<std::string>{"iopl 3"});
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FrontPanelOpen,
    ::testing::Values(Board{2, 1, false, 0x3D, 16}, Board{2, 2, false, 0x3C, 16},
                      Board{1, 6, false, 0x3C, 16}, Board{1, 7, true, 0x3D, 16},
                      Board{1, 8, false, 0x3D, 64}, Board{1, 9, false, 0x3C, 64},
                      Board{1, 10, true, 0x3C, 64}, Board{1, 16, false, 0x3D, 64}),
    [](const auto& info) {
      // gtest needs unique names made of letters, digits and underscores. Board{1, 7, true, 0x3D,
      // 16} becomes type1v7at0A00id61, the id being printed in decimal.
      const Board& b = info.param;
      return "type" + std::to_string(b.type) + "v" + std::to_string(b.version) +
             (b.atSecondaryBase ? "at0A00" : "atD000") + "id" + std::to_string(b.controller);
    });

TEST(FrontPanelOpenFails, UnknownControllerLeavesAFakeAndNothingOnThePanel) {
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  // Neither of the two ids that open knows, 0x3C and 0x3D.
  config.controllerId = 0x41;
  SimPanel::configure(config);
  CHfrontpanelR7 panel;
  EXPECT_EQ(panel.open(), kCpldNoController);
  EXPECT_NE(dynamic_cast<MyFAKEOLED*>(panel.controller()), nullptr);
  EXPECT_EQ(panel.writer(), nullptr);
  EXPECT_EQ(panel.keyRing.modulus(), 16);
  // The canvas has pixels although open failed, and the calls that follow must all be accepted;
  // the checks at the end show that none of them reached the panel.
  panel.canvas().clear(15);
  panel.update();
  panel.updateAll();
  EXPECT_EQ(panel.refresh(), 0);
  panel.setContrast(80);
  panel.setDisplayMode(2);
  EXPECT_FALSE(SimPanel::displayOn());
  EXPECT_FALSE(SimPanel::allPixelsOn());
  EXPECT_EQ(SimPanel::pixel(0, 0), 0);
  EXPECT_EQ(SimPanel::pixel(255, 63), 0);
}

TEST(FrontPanelOpenFails, NoPortAccessIsTheProbesCode) {
  // Refused by the panel's fault, and by the board's file as for a program started later.
  for (const bool byFile : {false, true}) {
    SCOPED_TRACE(byFile ? "the file" : "the fault");
    // Made inside the loop, so each way of refusing starts with its own root, configuration and
    // panel.
    qntest::UnitRoot root;
    platform::SimPanelConfig config;
    if (byFile) {
      root.writeFile(SimPanel::kNoPortAccessPath, "");
    } else {
      config.faults = SimPanel::kNoPortAccess;
    }
    SimPanel::configure(config);
    CHfrontpanelR7 panel;
    EXPECT_EQ(panel.open(), kCpldNoIoAccess);
    // Unlike the unknown id above, which leaves a fake controller, a refused probe leaves none at
    // all.
    EXPECT_EQ(panel.controller(), nullptr);
    EXPECT_EQ(panel.writer(), nullptr);
    panel.update();  // nothing to send it with
    EXPECT_FALSE(SimPanel::displayOn());
    EXPECT_EQ(SimPanel::dataBytes(), 0u);
  }
}

// Passes every byte on to the board's link and counts the data bytes.
class CountingLink : public CHfplinkR7 {
 public:
  // Keeps only a reference, so the wrapped link has to outlive this object.
  explicit CountingLink(CHfplinkR7& link) : link_(link) {}
  int identify() override { return link_.identify(); }
  int command8(uint8_t b) override { return link_.command8(b); }
  // Counts before passing the byte on, so a byte that the link refuses is counted too. Command
  // bytes are not counted, which lets the test ask about pixel data alone.
  int data8(uint8_t b) override {
    ++dataBytes;
    return link_.data8(b);
  }
  int i2cWrite(int a, const uint8_t* b, int n) override { return link_.i2cWrite(a, b, n); }
  uint32_t readInputs() override { return link_.readInputs(); }
  int dataBytes = 0;

 private:
  CHfplinkR7& link_;
};

class RandomScenes : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RandomScenes, AfterEachUpdateThePanelShowsTheCanvasAndNoChangeSendsNoData) {
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  config.controllerId = GetParam();
  SimPanel::configure(config);
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  CountingLink link(*cpld.createFplink());
  // Declared after the link it points to and before the writer that points to it, so destruction
  // in reverse order takes each user away before what it uses. The writer gets a plain pointer;
  // ownership stays here.
  std::unique_ptr<CHGenericOLEDController> oled;
  if (GetParam() == 0x3C) {
    oled = std::make_unique<MyTOD9M0026>(&link);
  } else {
    oled = std::make_unique<MyOEL1M4005>(&link);
  }
  ASSERT_EQ(oled->init(), 0);
  ASSERT_EQ(oled->setDisplay(true, false), 0);
  CHgenericWriteChanges writer;
  writer.setController(oled.get());

  GRCdisplay canvas({256, 64});
  canvas.clear(0);
  writer.update(canvas, true);
  EXPECT_EQ(wrongPixels(canvas), 0);
  // Seeded with the controller id. The standard fixes the output of mt19937, so a scene that fails
  // comes back the same in the next run.
  std::mt19937 random(GetParam());
  for (int scene = 0; scene < 12; ++scene) {
    const int boxes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < boxes; ++i) {
      // Partly off the edges now and then, as windows and meters are.
      const int x = static_cast<int>(random() % 300) - 20;
      // x runs from -20 to 279 and y from -8 to 71 on a canvas of 256 x 64, so a box may also
      // start beyond the right or bottom edge.
      const int y = static_cast<int>(random() % 80) - 8;
      const int w = 1 + static_cast<int>(random() % 90);
      const int h = 1 + static_cast<int>(random() % 30);
      GRCboxF box({x, y}, {w, h}, static_cast<uint32_t>(random()));
      canvas.draw(box);
    }
    writer.update(canvas, true);
    EXPECT_TRUE(canvas.dirty().isEmpty());
    EXPECT_EQ(wrongPixels(canvas), 0) << "scene " << scene;
    // The first update emptied the dirty list, so the second one has nothing to send and the count
    // must stand still.
    const int sent = link.dataBytes;
    writer.update(canvas, true);
    EXPECT_EQ(link.dataBytes, sent) << "scene " << scene;
  }
  // A refresh sends the whole canvas again only where the panel differs: nothing.
  const int sent = link.dataBytes;
  EXPECT_EQ(writer.refresh(true), 1);
  EXPECT_EQ(link.dataBytes, sent);
}

INSTANTIATE_TEST_SUITE_P(Controllers, RandomScenes, ::testing::Values(0x3C, 0x3D),
                         [](const auto& info) { return "id" + std::to_string(info.param); });

TEST(WriterUpdate, AnotherDisplayIsSentWholeAndRefreshNeedsOne) {
  struct Rects : GRChwgeneric {
    // Notes the rectangle and the force flag and ignores the pixels, because the test asks only
    // what would be sent.
    bool writeRect(const uint32_t*, const Rect& r, const Size&, bool force) override {
      seen.push_back({r.x, r.y, r.w, r.h, force});
      return stopAfterFirst;
    }
    void commit() override { ++commits; }
    struct Seen {
      int x, y, w, h;
      bool force;
      bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    int commits = 0;
    bool stopAfterFirst = false;
  } writer;
  // No display has been given to the writer yet, so there is nothing to send again; the later
  // refresh, after an update, gives 1.
  EXPECT_EQ(writer.refresh(true), 0);
  GRCdisplay a({256, 64});
  GRCdisplay b({256, 64});
  a.clear(0);
  writer.update(a, false);
  EXPECT_FALSE(a.dirty().isEmpty());  // not cleared when not asked
  EXPECT_EQ(writer.lastDisplay, &a);
  // Emptied by hand, so that the next update carries only the filled rectangle. The display is the
  // same as last time, so it is not sent whole.
  a.dirty().clear();
  a.fillRect({10, 5}, 4, 3, 7);
  writer.seen.clear();
  writer.update(a, true);
  EXPECT_EQ(writer.seen, (std::vector<Rects::Seen>{{10, 5, 4, 3, false}}));
  EXPECT_TRUE(a.dirty().isEmpty());
  writer.seen.clear();
  writer.update(b, true);
  // Nothing was drawn on b, yet all of it is sent, because the panel still shows a.
  EXPECT_EQ(writer.seen, (std::vector<Rects::Seen>{{0, 0, 256, 64, false}}));
  writer.seen.clear();
  EXPECT_EQ(writer.refresh(false), 1);
  // A refresh sets the force flag, which the updates and updateAll leave false.
  EXPECT_EQ(writer.seen, (std::vector<Rects::Seen>{{0, 0, 256, 64, true}}));
  writer.seen.clear();
  writer.updateAll(b, true);
  EXPECT_EQ(writer.seen, (std::vector<Rects::Seen>{{0, 0, 256, 64, false}}));
  // Three updates, the refresh of b and updateAll make five; the refresh that had no display did
  // not commit.
  EXPECT_EQ(writer.commits, 5);
}

}  // namespace
