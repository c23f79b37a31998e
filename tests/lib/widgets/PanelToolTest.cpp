// The front panel as a tool uses it (a program of its own on the simulated board, as the
// updater and the self-test are): open, keys from another process, text in both small
// fonts, a filled box and the progress bar, changed-area updates; and the fonts the
// self-test holds itself.
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "widgets/GRCuiFonts.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;

std::string scenePath() { return std::string(QN_BINARY_DIR) + "/tests/panelscene"; }

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the panel's PNG (tests/support/grey_png.py) and prints, for the bar's first inner
// row, the lit columns between the capsule's ends as "first last" ("none"), then the
// label: the pixels of the bar's inner rows that differ from the bar part they lie in,
// cut to their bounding box, '#' and '.' rows joined by '/'.
constexpr const char* kReadBar = R"PY(
import sys
sys.path.insert(0, sys.argv[2])
import grey_png
w, h, depth, colour, rows = grey_png.read(sys.argv[1])
left, right, top, bottom = 33, 223, 39, 57
lit = [x for x in range(left, right) if rows[top][x] == 255]
print('%d %d' % (lit[0], lit[-1]) if lit else 'none')
end = lit[-1] + 1 if lit else left
ink = [(x, y) for y in range(top, bottom) for x in range(left, right)
       if (rows[y][x] == 255) != (x < end)]
if not ink:
    print('')
else:
    x0, x1 = min(p[0] for p in ink), max(p[0] for p in ink)
    y0, y1 = min(p[1] for p in ink), max(p[1] for p in ink)
    print('/'.join(''.join('#' if ((rows[y][x] == 255) != (x < end)) else '.'
                           for x in range(x0, x1 + 1)) for y in range(y0, y1 + 1)))
)PY";

// The label text as F9x5m draws it, cut to its ink, in the reader's marks.
std::string expectedLabel(const char* label) {
  GRCdisplay display({80, 16});
  display.clear(0);
  GRCtextf text;
  text.setLibrary(&grcBuiltinFontLibrary());
  EXPECT_EQ(text.setFont("F9x5m", 0), 1);
  text.setColors(15, 0, 0);
  text.setText(label);
  text.draw(display, {2, 2});
  int x0 = 80, x1 = -1, y0 = 16, y1 = -1;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 80; ++x) {
      if ((display.pixels()[y * 80 + x] & 15) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  std::string rows;
  for (int y = y0; y <= y1; ++y) {
    if (!rows.empty()) rows += '/';
    for (int x = x0; x <= x1; ++x) rows += (display.pixels()[y * 80 + x] & 15) != 0 ? '#' : '.';
  }
  return rows;
}

TEST(PanelTool, AProgramOpensReadsKeysDrawsAndSendsOnlyWhatChanged) {
  qntest::UnitRoot root;
  SimPanel::configure({});
  SimPanel::setInputs(SimPanel::kNothingPressed & ~(1u << 4));  // key bit 4 held: code 1
  const std::string out = root.real("/tmp/scene.out");
  const std::string prefix = root.real("/tmp/scene");
  qntest::Program scene(scenePath(), {prefix, "2", "0", "0.37", "1.0", "1.7"}, out);
  ASSERT_TRUE(qntest::waitUntil("the held key",
                                [&] { return readAll(out).find("key 1\n") != std::string::npos; }));
  SimPanel::setInputs(SimPanel::kNothingPressed);  // as the tester's hands do
  ASSERT_EQ(scene.wait(20s), 0) << readAll(out);

  std::istringstream lines(readAll(out));
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  ASSERT_EQ(got.size(), 12u) << readAll(out);
  EXPECT_EQ(got[0], "open 0");
  EXPECT_EQ(got[1], "key 1");
  EXPECT_EQ(got[2], "key 257");
  unsigned full = 0;
  ASSERT_EQ(std::sscanf(got[3].c_str(), "full %u", &full), 1) << got[3];
  // Two pixels a byte, the whole panel once (the controller's rows are sent in whole
  // transfers, so a few bytes more).
  EXPECT_GE(full, 256u * 64u / 2u);
  EXPECT_LE(full, 256u * 64u / 2u + 64u * 8u);
  struct Step {
    const char* value;
    const char* lit;
    const char* label;
  };
  const Step steps[] = {{"0", "none", "0 %"},
                        {"0.37", "33 102", "37 %"},
                        {"1.0", "33 222", "100 %"},
                        {"1.7", "33 222", "100 %"}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(steps[i].value);
    unsigned bytes = 0;
    char value[16] = {};
    ASSERT_EQ(std::sscanf(got[4 + 2 * i].c_str(), "bar %15s %u", value, &bytes), 2);
    EXPECT_STREQ(value, steps[i].value);
    // Only the bar's inside travels, well below the whole panel; the last step changes
    // nothing.
    if (i == 3) {
      EXPECT_EQ(bytes, 0u);
    } else {
      EXPECT_GT(bytes, 0u);
      EXPECT_LT(bytes, 216u * 26u / 2u + 64u);
    }
    EXPECT_EQ(got[5 + 2 * i], "again 0");
    int status = -1;
    const std::string seen =
        qntest::commandOutput({"python3", "-c", kReadBar, prefix + "-" + std::to_string(i) + ".png",
                               std::string(QN_SOURCE_DIR) + "/tests/support"},
                              &status);
    ASSERT_EQ(status, 0) << seen;
    EXPECT_EQ(seen, std::string(steps[i].lit) + "\n" + expectedLabel(steps[i].label) + "\n");
  }
  // The texts and the box outside the bar stayed as first sent.
  EXPECT_EQ(SimPanel::pixel(210, 10), 9);
  int lit = 0;
  for (int y = 2; y < 24; ++y) {
    for (int x = 2; x < 60; ++x) lit += SimPanel::pixel(x, y) == 15 ? 1 : 0;
  }
  EXPECT_GT(lit, 40);
}

TEST(PanelTool, PortAccessRefusedByTheBoardFileAndAPanelThatDoesNotAnswer) {
  qntest::UnitRoot root;
  SimPanel::configure({});
  root.writeFile(SimPanel::kNoPortAccessPath, "");
  const std::string out = root.real("/tmp/scene.out");
  qntest::Program refused(scenePath(), {root.real("/tmp/r"), "0"}, out);
  EXPECT_EQ(refused.wait(10s), 3);
  EXPECT_EQ(readAll(out), "open -49999\n");
  std::remove(root.real(SimPanel::kNoPortAccessPath).c_str());

  // No panel behind the link: the identification answers nothing known; the program
  // still draws (into a canvas that is never shown) and nothing reaches the panel.
  platform::SimPanelConfig config;
  config.faults = SimPanel::kPanelAbsent;
  SimPanel::configure(config);
  CHfrontpanelR7 panel;
  EXPECT_EQ(panel.open(), kCpldNoController);
  EXPECT_EQ(panel.writer(), nullptr);
  qntest::Program absent(scenePath(), {root.real("/tmp/a"), "0", "0.5"}, out);
  EXPECT_EQ(absent.wait(10s), 0);
  EXPECT_EQ(readAll(out), "open -49997\nfull 0\nbar 0.5 0\nagain 0\n");
  EXPECT_EQ(SimPanel::dataBytes(), 0u);
  EXPECT_FALSE(SimPanel::displayOn());
}

TEST(PanelTool, AToolWithTheProgressBarCarriesNoWindows) {
  int status = -1;
  const std::string symbols = qntest::commandOutput({"nm", "-C", scenePath()}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(symbols.find("WICcProgress::draw"), std::string::npos);
  for (const char* window : {"WICcontainer", "WICwinSimple", "WICdesktopSimple", "WICtimerHost"}) {
    EXPECT_EQ(symbols.find(window), std::string::npos) << window;
  }
}

TEST(PanelTool, TheSelfTestsOwnF9x5pIsTheFrontPanelSetsFont) {
  // The self-test holds F9x5p in a GRCfont of its own, set from the one built-in set.
  GRCfont own;
  own.setData(grcBuiltinFontLibrary().findByName("F9x5p"));
  ASSERT_TRUE(own.isValid());
  const GRCfontlibM::Entry* table = grcUiFontTable();
  const uint8_t* uiF9x5p = nullptr;
  for (; table->name != nullptr; ++table) {
    if (std::strcmp(table->name, "F9x5p") == 0) uiF9x5p = table->data;
  }
  ASSERT_NE(uiF9x5p, nullptr);
  // Proportional: a width byte and height x bytes-per-row bytes for each code from 32.
  const size_t bytes = 5 + static_cast<size_t>(own.lastChar() - 31) *
                               (1 + static_cast<size_t>(own.height() * own.bytesPerRow()));
  EXPECT_EQ(std::memcmp(own.data(), uiF9x5p, bytes), 0);
  EXPECT_EQ(own.data(), uiF9x5p);  // the same data, not a copy
  // The font set of the screen's library answers the same name with it too.
  EXPECT_EQ(GRCfontlibS(kGrcBuiltinFonts).findByName("F9x5p"), uiF9x5p);
}

}  // namespace
