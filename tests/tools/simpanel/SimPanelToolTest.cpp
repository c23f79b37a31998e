/*
 * Checks the command-line tool and the panel driver against the front-panel code on a simulated
 * board. The tool runs as a process of its own while the panel object lives in the test, and the
 * two meet only in the state kept under the unit root, or in the shared frame segment. A test
 * therefore opens the panel, lets the tool change something, and then reads keys, inputs or
 * pictures back. Each test makes fresh unit roots, so knob positions start at 0 and add up only
 * within one test.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/shm/QNTpanelFrame.h"
#include "graphics/CHfrontpanelR7.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/PanelDriver.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"
#include "tools/simpanel/hands/SimPanelHands.h"

namespace {

using platform::SimPanel;

// Runs the tool as another process on this test's unit root: its output, status in
// status.
std::string tool(const qntest::UnitRoot& root, std::vector<std::string> args,
                 int* status = nullptr) {
  // env sets the variables for the child alone, so the test's own environment stays as it is.
  std::vector<std::string> argv = {"env", "ORVANE_BOARD=sim", "ORVANE_ROOT=" + root.path(),
                                   qntest::programPath("simpanel")};
  argv.insert(argv.end(), args.begin(), args.end());
  int rc = -1;
  // The output has to include standard error: the frame test looks for a message that the tool
  // prints there.
  std::string out = qntest::commandOutput(argv, &rc, {}, true);
  if (status != nullptr) *status = rc;
  return out;
}

std::vector<int> keys(CHfrontpanelR7& panel) {
  std::vector<int> codes;
  // Drains the panel until it reports -1. Zero cannot mark the end, as it is the code of a key.
  for (int c = panel.getKey(); c != -1; c = panel.getKey()) codes.push_back(c);
  return codes;
}

bool pngChecks(const std::string& path, const std::string& size) {
  int status = -1;
  const std::string out = qntest::commandOutput({"pngcheck", path}, &status);
  // pngcheck exits with 0 for an intact picture and prints its dimensions, which are matched as
  // plain text such as "256x64".
  return status == 0 && out.find(size) != std::string::npos;
}

TEST(SimPanelTool, ConfiguresTheBoardBeforeTheProgramsStart) {
  qntest::UnitRoot root;
  int status = -1;
  tool(root,
       {"configure", "--type-d000", "0xFF", "--version-d000", "0xFF", "--type-0a00", "1",
        "--version-0a00", "9", "--controller", "0x3C"},
       &status);
  ASSERT_EQ(status, 0);
  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(), 0);
  EXPECT_EQ(panel.port, 0x0A00);
  EXPECT_EQ(panel.version, 9);
  // With type 0xFF at D000 the version at 0A00 decides. It is 9, not below 8, so the knobs have 64
  // positions both in the opened panel and in the hands' own calculation.
  EXPECT_EQ(panel.keyRing.modulus(), 64);
  EXPECT_EQ(SimPanelHands::modulus(), 64);

  // Each configure starts from the default configuration, so the options of the first call do not
  // carry over; only the controller differs from the defaults here.
  tool(root, {"configure", "--controller", "0x41"}, &status);
  ASSERT_EQ(status, 0);
  CHfrontpanelR7 unknown;
  EXPECT_EQ(unknown.open(), kCpldNoController);
}

TEST(SimPanelTool, PressesAndTurnsReachGetKey) {
  qntest::UnitRoot root;
  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(), 0);
  EXPECT_EQ(keys(panel), std::vector<int>{});

  int status = -1;
  // The tool has ended before keys() looks, so a hold of 1 ms is enough. Press and release are
  // separate runs because the test reads between them; a click would already have put the key
  // back.
  tool(root, {"press", "4", "--hold", "1"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(keys(panel), std::vector<int>{4});
  tool(root, {"release", "4", "--hold", "1"}, &status);
  // A release comes as the key's code plus 0x100, so key 4 gives 0x104.
  EXPECT_EQ(keys(panel), std::vector<int>{0x104});

  for (int code : {0, 7, 11, 14, 15, 16, 18, 19}) {
    tool(root, {"press", std::to_string(code), "--hold", "1"}, &status);
    EXPECT_EQ(keys(panel), std::vector<int>{code}) << code;
    tool(root, {"release", std::to_string(code), "--hold", "1"}, &status);
    EXPECT_EQ(keys(panel), std::vector<int>{code + 0x100}) << code;
  }
  // Forward steps of the main knob arrive as code 13 and backward ones as 12, one code for each
  // step.
  tool(root, {"turn", "main", "3", "--hold", "1"}, &status);
  EXPECT_EQ(keys(panel), (std::vector<int>{13, 13, 13}));
  // Back across the wrap of the version-1 CPLD's 16 positions (each sample of the
  // ring sees at most a few steps: the unit polls every 60 ms).
  tool(root, {"turn", "main", "-2", "--hold", "1"}, &status);
  EXPECT_EQ(keys(panel), (std::vector<int>{12, 12}));
  tool(root, {"turn", "main", "-3", "--hold", "1"}, &status);
  EXPECT_EQ(keys(panel), (std::vector<int>{12, 12, 12}));
  // The knob went from 0 to 3, back to 1, then over 0 and 15 to 14. The main position sits from
  // bit 24 up.
  EXPECT_EQ(SimPanel::inputs() >> 24, 14u);
  tool(root, {"turn", "headphone", "-2", "--hold", "1"}, &status);
  EXPECT_EQ(keys(panel), (std::vector<int>{20, 20}));
  // Two steps back from 0 pass 15 and end at 14; the headphone position sits from bit 16 up.
  EXPECT_EQ(SimPanel::inputs() >> 16 & 0x7F, 14u);

  // Codes 12, 13 and 20 come from turning a knob and have no key to press. The others are an
  // unknown knob, a missing key, a hold below the minimum of 1 and an unknown command.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"press", "12"},
                                                {"press", "13"},
                                                {"press", "20"},
                                                {"turn", "side", "1"},
                                                {"click"},
                                                {"press", "1", "--hold", "0"},
                                                {"frobnicate"}}) {
    tool(root, wrong, &status);
    EXPECT_NE(status, 0) << wrong[0];
  }
  // None of the refused commands may have touched the input word on its way to the error.
  EXPECT_EQ(keys(panel), std::vector<int>{});
}

TEST(SimPanelTool, PrintsTheStateAfterContrastAndControlByteChanges) {
  qntest::UnitRoot root;
  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(), 0);
  panel.setContrast(50);
  SimPanel::setControlByte(0x5A);
  // Inputs of 0x0000FFFF are a panel at rest: keys 0 to 15 read 1 while up, and both knobs stand
  // at 0.
  EXPECT_EQ(tool(root, {"state"}),
            "display on: yes\nall lit: no\ncontrast: 16\ncontrol byte: 0x5A\noutputs: 0x00\n"
            "inputs: 0x0000FFFF\n");
  panel.setDisplayMode(2);
  panel.setContrast(100);
  SimPanel::setControlByte(0x03);
  EXPECT_EQ(tool(root, {"state"}),
            "display on: yes\nall lit: yes\ncontrast: 32\ncontrol byte: 0x03\noutputs: 0x00\n"
            "inputs: 0x0000FFFF\n");
}

TEST(SimPanelTool, WritesTheOledAndTheFrameBufferAsPictures) {
  qntest::UnitRoot root;
  qntest::UnitNamespace space;
  ASSERT_TRUE(space.ready());
  qntest::UnitNamespace::Scope inside(space);
  const std::string oled = root.real("/tmp/oled.png");
  const std::string frame = root.real("/tmp/frame.png");
  int status = -1;

  // No panel holder: the frame buffer is unavailable, and no segment is left.
  EXPECT_NE(tool(root, {"frame", frame}, &status).find("unavailable"), std::string::npos);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists(frame));
  // The tool's own attempt to attach creates the segment when nobody holds it. If it stayed
  // behind, the next frame command would take it for the panel's and draw it.
  EXPECT_EQ(qntest::commandOutput({"ipcs", "-m"}).find("0x00004451"), std::string::npos);

  CHfrontpanelR7 panel;
  ASSERT_EQ(panel.open(kShmPanelFrameKey), 0);
  panel.canvas().fillRect({10, 10}, 50, 20, 12);
  tool(root, {"frame", frame}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pngChecks(frame, "256x64"));
  panel.update();
  tool(root, {"oled", oled, "--scale", "3"}, &status);
  EXPECT_EQ(status, 0);
  // Scale 3 makes 256 x 3 = 768 by 64 x 3 = 192 pixels.
  EXPECT_TRUE(pngChecks(oled, "768x192"));
  // The segment stays for its creator, the panel.
  EXPECT_NE(qntest::commandOutput({"ipcs", "-m"}).find("0x00004451"), std::string::npos);
  // One above the largest scale, 16.
  tool(root, {"oled", oled, "--scale", "17"}, &status);
  EXPECT_NE(status, 0);
}

TEST(PanelDriver, DrivesTheBoardsOfTwoUnitsAndKeepsTheirScreens) {
  qntest::UnitRoot a;
  const std::string rootA = a.path();
  CHfrontpanelR7 panelA;
  ASSERT_EQ(panelA.open(), 0);
  qntest::UnitRoot b;  // now the process's root
  platform::SimPanelConfig config;
  config.versionAtD000 = 2;
  config.controllerId = 0x3C;
  // Applies to b only, the current root; panelA was opened while a was current and keeps its
  // board.
  SimPanel::configure(config);
  CHfrontpanelR7 panelB;
  ASSERT_EQ(panelB.open(), 0);

  EXPECT_EQ(keys(panelB), std::vector<int>{});  // the first sample
  qntest::PanelDriver driverA(rootA, "A", std::chrono::milliseconds(1));
  qntest::PanelDriver driverB(b.path(), "B", std::chrono::milliseconds(1));
  EXPECT_TRUE(driverA.click(0));
  driverB.turnMain(2);
  EXPECT_FALSE(driverB.press(13));
  // Only the two steps made on B show up. The click on A must not leak into this panel, and code
  // 13 was refused as a key.
  EXPECT_EQ(keys(panelB), (std::vector<int>{13, 13}));
  EXPECT_EQ(driverA.inputs(), SimPanel::kNothingPressed);
  // Two steps forward leave position 2 in the main knob's bits, with the keys at rest.
  EXPECT_EQ(driverB.inputs(), SimPanel::kNothingPressed | 2u << 24);

  panelB.canvas().fillRect({0, 0}, 30, 30, 15);
  panelB.update();
  const std::string shotB = driverB.keepScreen("box");
  ASSERT_FALSE(shotB.empty());
  EXPECT_EQ(std::filesystem::path(shotB).parent_path(), qntest::PanelDriver::pictureFolder());
  EXPECT_TRUE(pngChecks(shotB, "256x64"));
  // The static calls still look at B, where (5, 5) lies inside the 30 by 30 box drawn with grey
  // level 15.
  EXPECT_EQ(SimPanel::pixel(5, 5), 15);
  const std::string shotA = driverA.keepScreen("start");
  EXPECT_TRUE(pngChecks(shotA, "256x64"));
  EXPECT_NE(shotA, shotB);
}

}  // namespace
