#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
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
int wrongPixels(CHfrontpanelR7& panel) {
  int wrong = 0;
  const uint32_t* p = panel.canvas().pixels();
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (SimPanel::pixel(x, y) != static_cast<int>(p[y * 256 + x] & 15)) ++wrong;
    }
  }
  return wrong;
}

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
  EXPECT_EQ(wrongPixels(panel), 0);
  EXPECT_EQ(SimPanel::pixel(5, 3), 11);

  panel.setContrast(250);
  EXPECT_EQ(SimPanel::brightness(), b.controller == 0x3C ? 255 : 32);
  panel.setDisplayMode(2);
  EXPECT_TRUE(SimPanel::allPixelsOn());
  panel.setDisplayMode(0);
  EXPECT_FALSE(SimPanel::displayOn());
  EXPECT_EQ(root.actions(), std::vector<std::string>{"iopl 3"});
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FrontPanelOpen,
    ::testing::Values(Board{2, 1, false, 0x3D, 16}, Board{2, 2, false, 0x3C, 16},
                      Board{1, 6, false, 0x3C, 16}, Board{1, 7, true, 0x3D, 16},
                      Board{1, 8, false, 0x3D, 64}, Board{1, 9, false, 0x3C, 64},
                      Board{1, 10, true, 0x3C, 64}, Board{1, 16, false, 0x3D, 64}),
    [](const auto& info) {
      const Board& b = info.param;
      return "type" + std::to_string(b.type) + "v" + std::to_string(b.version) +
             (b.atSecondaryBase ? "at0A00" : "atD000") + "id" + std::to_string(b.controller);
    });

TEST(FrontPanelOpenFails, UnknownControllerLeavesAFakeAndNothingOnThePanel) {
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  config.controllerId = 0x41;
  SimPanel::configure(config);
  CHfrontpanelR7 panel;
  EXPECT_EQ(panel.open(), kCpldNoController);
  EXPECT_NE(dynamic_cast<MyFAKEOLED*>(panel.controller()), nullptr);
  EXPECT_EQ(panel.writer(), nullptr);
  EXPECT_EQ(panel.keyRing.modulus(), 16);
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
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  config.faults = SimPanel::kNoPortAccess;
  SimPanel::configure(config);
  CHfrontpanelR7 panel;
  EXPECT_EQ(panel.open(), kCpldNoIoAccess);
  EXPECT_EQ(panel.controller(), nullptr);
  EXPECT_EQ(panel.writer(), nullptr);
  EXPECT_FALSE(SimPanel::displayOn());
}

}  // namespace
