/*
 * Runs the drivers against the simulated panel, from the board probe to the finished picture. A
 * test creates a UnitRoot, probes CHmainCPLD, takes the link from it and binds an OLED controller
 * to that link. What the controller sends then shows up in the state that SimPanel reports, in the
 * PNG it writes and in the board file. UnitRoot comes first in the tests, and any SimPanel
 * configuration comes before the probe, so that the probe finds the intended board.
 */
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "QNFTlib/drivers/CHgenericWriteChanges.h"
#include "QNFTlib/drivers/CHmainCPLD.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;

// Picks the driver by the id found on the link. An unknown id gives null, which the caller has to
// check before use.
std::unique_ptr<CHGenericOLEDController> controllerFor(CHfplinkR7& link) {
  if (link.controllerId == CHfplinkR7::kControllerTOD9M0026) {
    return std::make_unique<drivertest::Bound<CHTOD9M0026>>(link);
  }
  if (link.controllerId == CHfplinkR7::kControllerOEL1M4005) {
    return std::make_unique<drivertest::Bound<CHOEL1M4005>>(link);
  }
  return nullptr;
}

// Levels change every three pixels, which fits neither two pixels a byte nor groups of four, so a
// shifted or swapped write shows up. The high bits 0xABC00 must not reach the panel: x = 7, y = 2
// gives 2 + 10 = 12 and the value 0xABC0C, shown as 12.
uint32_t pattern(int x, int y) { return static_cast<uint32_t>((x / 3 + y * 5) & 15) | 0xABC00; }

// Counts the differences and checks the sum once, so a broken write gives one failure instead of
// up to 16384.
void expectPanelShows(const std::vector<uint32_t>& frame) {
  int wrong = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (SimPanel::pixel(x, y) != static_cast<int>(frame[y * 256 + x] & 15)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Decodes the PNG (tests/support/grey_png.py) and compares it with the levels in the raw
// file, one byte per pixel.
constexpr const char* kCheckPng = R"PY(
import sys
sys.path.insert(0, sys.argv[3])
import grey_png
w, h, depth, colour, rows = grey_png.read(sys.argv[1])
want = open(sys.argv[2], 'rb').read()
got = b''.join(rows)
print(w, h, depth, colour, 'same' if got == bytes(v * 17 for v in want) else 'differs')
)PY";

// pngcheck's verdict and the decoded picture against the expected levels.
void expectPicture(const qntest::UnitRoot& root, const std::vector<uint32_t>& frame) {
  std::ofstream levels(root.real("/tmp/levels.raw"), std::ios::binary);
  for (uint32_t v : frame) levels.put(static_cast<char>(v & 15));
  // Closed here so that the Python script started below finds all bytes in the file.
  levels.close();
  const std::string png = root.real("/tmp/panel.png");
  // ASSERT leaves just this helper, not the calling test, which goes on after a failed picture.
  ASSERT_EQ(SimPanel::writePng(png), 0);
  int status = -1;
  qntest::commandOutput({"pngcheck", "-q", png}, &status);
  EXPECT_EQ(status, 0);
  const std::string script = root.real("/tmp/check.py");
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // script before python3 opens it.
  std::ofstream(script) << kCheckPng;
  // The script prints width, height, bit depth, colour type and the verdict. Type 0 is greyscale,
  // and levels are stretched by 17 so that 15 becomes 255.
  EXPECT_EQ(qntest::commandOutput({"python3", script, png, root.real("/tmp/levels.raw"),
                                   std::string(QN_SOURCE_DIR) + "/tests/support"}),
            "256 64 8 0 same\n");
}

struct Case {
  uint8_t type, version, controller;
};

class PanelPicture : public ::testing::TestWithParam<Case> {};

TEST_P(PanelPicture, KnownPatternArrivesOnThePanelAndInThePicture) {
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  config.typeAtD000 = GetParam().type;
  config.versionAtD000 = GetParam().version;
  config.controllerId = GetParam().controller;
  SimPanel::configure(config);

  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  CHfplinkR7* link = cpld.createFplink();
  std::unique_ptr<CHGenericOLEDController> oled = controllerFor(*link);
  ASSERT_NE(oled, nullptr);
  ASSERT_EQ(oled->init(), 0);
  ASSERT_EQ(oled->setDisplay(true, false), 0);
  ASSERT_EQ(oled->setBrightness(50), 0);
  EXPECT_TRUE(SimPanel::displayOn());
  EXPECT_FALSE(SimPanel::allPixelsOn());
  // The same 50 percent is scaled to 255 on the controller with id 0x3C and to 32 on the other.
  EXPECT_EQ(SimPanel::brightness(), GetParam().controller == 0x3C ? 127 : 16);

  CHgenericWriteChanges writer;
  writer.setController(oled.get());
  std::vector<uint32_t> frame(256 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) frame[y * 256 + x] = pattern(x, y);
  }
  EXPECT_FALSE(writer.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, false));
  expectPanelShows(frame);

  // A partial update at odd columns leaves its neighbours as they were.
  for (int y = 20; y < 23; ++y) {
    for (int x = 101; x < 110; ++x) frame[y * 256 + x] = 15;
  }
  // Columns 101 to 109 start inside a byte, so the driver also has to send column 100 and must
  // take its level from the frame. In row 22 column 101 already has level 15, since 33 + 110 = 143
  // and 143 & 15 = 15, so the change there begins at 102.
  EXPECT_FALSE(writer.writeRect(frame.data(), {101, 20, 9, 3}, {256, 64}, false));
  expectPanelShows(frame);

  expectPicture(root, frame);
  EXPECT_EQ(root.actions(), std::vector<std::string>{"iopl 3"});
}

INSTANTIATE_TEST_SUITE_P(Boards, PanelPicture,
                         ::testing::Values(Case{2, 1, 0x3D}, Case{1, 9, 0x3C}, Case{1, 6, 0x3C},
                                           Case{1, 8, 0x3D}),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits and underscores. The
                           // first case becomes type2v1id61, because to_string prints 0x3D in
                           // decimal.
                           return "type" + std::to_string(info.param.type) + "v" +
                                  std::to_string(info.param.version) + "id" +
                                  std::to_string(info.param.controller);
                         });

TEST(PanelPictureSwitches, DarkWhileOffAndWhiteWhileAllLit) {
  qntest::UnitRoot root;
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  drivertest::Bound<CHOEL1M4005> oled(*cpld.createFplink());
  ASSERT_EQ(cpld.link()->controllerId, 0x3D);  // the default board
  SimPanel::setPixel(3, 3, 9);
  oled.setDisplay(false, false);
  expectPicture(root, std::vector<uint32_t>(256 * 64, 0));
  oled.setDisplay(true, true);
  expectPicture(root, std::vector<uint32_t>(256 * 64, 15));
  // Switching off and lighting all pixels must change the picture without touching the stored
  // pixels, so the 9 set at the start is visible again.
  oled.setDisplay(true, false);
  std::vector<uint32_t> one(256 * 64, 0);
  one[3 * 256 + 3] = 9;
  expectPicture(root, one);
}

TEST(PanelInputs, KeysAndEncodersSetByATestReachTheLink) {
  qntest::UnitRoot root;
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  CHfplinkR7* link = cpld.createFplink();
  EXPECT_EQ(link->readInputs(), SimPanel::kNothingPressed);
  SimPanel::setInputs(0x05030000 | 0xFFFE);
  EXPECT_EQ(link->readInputs(), 0x0503FFFEu);
}

}  // namespace

namespace {

TEST(PanelState, LivesInTheBoardFileForEveryProcess) {
  qntest::UnitRoot root;
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  drivertest::Bound<CHOEL1M4005> oled(*cpld.createFplink());
  ASSERT_EQ(oled.setDisplay(true, false), 0);
  std::vector<uint32_t> frame(256 * 64, 0);
  frame[2 * 256 + 5] = 11;
  ASSERT_EQ(oled.writeRect(4, 2, 4, 1, frame.data()), 0);
  cpld.cpld()->setOutputBit(3, true);
  cpld.cpld()->writeWatchdog(0x5A);
  SimPanel::setInputs(0x11223344);
  // Read back as another process would: the mapped file, field by field.
  const std::string file = root.readFile("/var/sim/board.bin");
  const size_t area = platform::SimPortIO::kPortBytes;
  // Checked before the reads below, because substr throws when its start lies beyond the end of
  // the file.
  ASSERT_GE(file.size(), area + SimPanel::kAreaBytes);
  EXPECT_EQ(file.substr(area, 4), "FPNL");
  EXPECT_EQ(file.substr(area + 8, 6), std::string("\x02\x01\xFF\xFF\x3D\x01", 6));
  // The input word is stored with its low byte first.
  EXPECT_EQ(file.substr(area + 16, 4), std::string("\x44\x33\x22\x11", 4));
  // Output bit 3 is kept as 1 << 3 = 0x08, and the watchdog value follows in the next byte.
  EXPECT_EQ(file[area + 20], 0x08);
  EXPECT_EQ(file[area + 21], 0x5A);
  EXPECT_EQ(file[area + 23], 0x01);
  // Pixels begin 256 bytes into the area, one byte each, 256 a row. Row 2, columns 4 to 7 hold 0,
  // 11, 0, 0. The explicit length is needed because the literal starts with a zero byte.
  EXPECT_EQ(file.substr(area + 256 + 2 * 256 + 4, 4), std::string("\x00\x0B\x00\x00", 4));
}

}  // namespace
