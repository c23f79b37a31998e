// The runner through the whole program: the start-key check, the option words and
// their flag line, the end by Esc Esc with its wait lines and status, the rows of a
// board without the AES/EBU interface, and the panel's picture of the table.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;

// The lines after the first one that starts with first, in order.
std::vector<std::string> linesFrom(const std::vector<std::string>& all, const std::string& first) {
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == first) return {all.begin() + static_cast<long>(i), all.end()};
  }
  return {};
}

void abortByEscEsc(ProofrunUnit& unit) {
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr "));
  ASSERT_TRUE(unit.panel().use(15));
  ASSERT_TRUE(unit.waitForLine("Key 15"));
  ASSERT_TRUE(unit.panel().use(15));
}

TEST(ProofrunRunner, NoStartKeyMeansNoTest) {
  ProofrunUnit unit;
  unit.start({});
  EXPECT_EQ(unit.wait(5s), 0);
  const std::string out = unit.output();
  EXPECT_NE(out.find("***** Orvane proofrun V1.7, "), std::string::npos) << out;
  EXPECT_TRUE(unit.hasLine("micBoost=1 check=1 keypad=1 analog=1")) << out;
  EXPECT_EQ(out.find("Parallel port"), std::string::npos) << out;
  EXPECT_EQ(out.find("Proofrun exits with code"), std::string::npos) << out;
  EXPECT_EQ(SimPanel::parallelOutputs(), 0);
}

TEST(ProofrunRunner, EitherStartKeyHeldStartsTheTests) {
  for (int key : {19, 7}) {
    SCOPED_TRACE(key);
    ProofrunUnit unit;
    unit.panel().press(key);
    unit.start({"noanalog"});
    EXPECT_TRUE(unit.waitForTable());
    unit.panel().release(key);
  }
}

TEST(ProofrunRunner, OptionWordsShowInTheFlagLine) {
  struct Case {
    std::vector<std::string> args;
    const char* flags;
  };
  const Case cases[] = {
      {{"RUN"}, "micBoost=1 check=0 keypad=1 analog=1"},
      {{"run", "nokeypad"}, "micBoost=1 check=0 keypad=0 analog=1"},
      {{"noanalog", "Run"}, "micBoost=1 check=0 keypad=1 analog=0"},
      {{"nomicboost", "run", "NOKEYPAD", "noanalog"}, "micBoost=0 check=0 keypad=0 analog=0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ProofrunUnit unit;
    unit.start(c.args);
    EXPECT_TRUE(unit.waitForLine(c.flags));
    // With "run" the tests start at once, without a key.
    EXPECT_TRUE(unit.waitForTable());
  }
}

TEST(ProofrunRunner, EscEscEndsTheRunWithItsWaitLinesAndStatus) {
  struct Case {
    std::vector<std::string> args;
    bool audio;
  };
  const Case cases[] = {{{"run", "nokeypad"}, true}, {{"run", "nokeypad", "noanalog"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio);
    ProofrunUnit unit;
    unit.start(c.args);
    abortByEscEsc(unit);
    ASSERT_EQ(unit.wait(15s), 250);
    std::vector<std::string> want = {"Frontpanel signals program abortion!",
                                     "Wait for Parallel Port test thread to exit...",
                                     "Wait for Ethernet Ports test thread to exit...",
                                     "Wait for Frontpanel test thread to exit..."};
    if (c.audio) want.push_back("Wait for Audio test thread to exit...");
    want.push_back("Wait for USB Ports test thread to exit...");
    want.push_back("Wait for AES/EBU test thread to exit...");
    want.push_back("Proofrun exits with code -6");
    std::vector<std::string> tail = linesFrom(unit.lines(), want.front());
    // Table lines of the last cycle may come between.
    std::erase_if(tail, [](const std::string& l) {
      return l.find(" : ") != std::string::npos || l.rfind("---", 0) == 0;
    });
    EXPECT_EQ(tail, want) << unit.output();
    // Without a sound card the analog test ends at once, but its row is there.
    EXPECT_EQ(unit.output().find("\nAudio        : ") != std::string::npos, c.audio);
    // The panel is left dark.
    int lit = 0;
    for (int y = 0; y < SimPanel::kHeight; ++y) {
      for (int x = 0; x < SimPanel::kWidth; ++x) lit += SimPanel::pixel(x, y) != 0;
    }
    EXPECT_EQ(lit, 0);
  }
}

TEST(ProofrunRunner, BoardWithoutAesEbuLeavesItsRowEmpty) {
  SimPanelConfig config;
  config.typeAtD000 = 1;
  config.versionAtD000 = 9;
  ProofrunUnit unit(config);
  unit.start({"run", "noanalog", "nokeypad"});
  ASSERT_TRUE(unit.waitForTable());
  EXPECT_TRUE(unit.waitForLine("USB          : Missing USBs: 2"));
  EXPECT_TRUE(qntest::staysFalse(
      "an AES/EBU row", [&] { return unit.output().find("AES/EBU      :") != std::string::npos; },
      2s));
  abortByEscEsc(unit);
  EXPECT_EQ(unit.wait(15s), 250);
  EXPECT_TRUE(unit.hasLine("Wait for AES/EBU test thread to exit..."));
}

TEST(ProofrunRunner, AesEbuBoardShowsItsRow) {
  // Without a sound card the AES/EBU test ends at once, but its row is there.
  ProofrunUnit unit;
  unit.start({"run", "noanalog"});
  EXPECT_TRUE(unit.waitForLine("AES/EBU      : Cannot open 'hw:0,1' capture"));
}

// The table as the runner draws it: labels at x = 0, rows from x = 70, ten pixels apart.
std::vector<uint8_t> expectedTable(const std::vector<std::string>& rows) {
  static const char* const labels[] = {"ParallelPrt", "Ethernet",    "Frontpanel",
                                       "USB Ports",   "AnalogAudio", "AES/EBU"};
  GRCdisplay canvas;
  canvas.setSize({256, 64});
  canvas.clear(0);
  GRCfont font;
  font.setData(grcBuiltinFontLibrary().findByName("F9x5p"));
  GRCtext text;
  text.setFont(&font, 0);
  text.setColors(15, 0, 0);
  for (int row = 0; row < 6; ++row) {
    text.setText(labels[row]);
    text.draw(canvas, {0, row * 10});
    text.setText(rows[row].c_str());
    text.draw(canvas, {70, row * 10});
  }
  text.setText(nullptr);
  std::vector<uint8_t> levels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x)
      levels.push_back(static_cast<uint8_t>(canvas.getPixel({x, y}) & 15));
  }
  return levels;
}

// Decodes the PNG (tests/support/grey_png.py) and compares the label column and the
// rows with the expected levels: the count of differing pixels in each.
constexpr const char* kComparePng = R"PY(
import sys
sys.path.insert(0, sys.argv[3])
import grey_png
w, h, depth, colour, rows = grey_png.read(sys.argv[1])
want = open(sys.argv[2], 'rb').read()
labels = sum(1 for y in range(60) for x in range(70) if rows[y][x] != want[y * 256 + x] * 17)
table = sum(1 for y in range(60) for x in range(70, 256) if rows[y][x] != want[y * 256 + x] * 17)
ink = sum(1 for y in range(60) for x in range(256) if rows[y][x])
print(w, h, depth, colour, labels, table, 'ink' if ink > 500 else 'blank')
)PY";

TEST(ProofrunRunner, PanelShowsTheTableInTheFont) {
  QN_IN_PRIVATE_NETWORK();  // no network ports: a steady Ethernet row
  ProofrunUnit unit;
  unit.start({"run", "noanalog", "nokeypad"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr "));
  ASSERT_TRUE(unit.panel().use(21));
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl "));
  ASSERT_TRUE(unit.waitForLine("Parallel port: Bit status: 00000000"));
  // The next cycle has drawn the rows.
  const std::vector<uint8_t> want =
      expectedTable({"Bit status: 00000000", "LAN-??   WAN-??", "Missing Ml Mr M Esc H Hl ",
                     "Missing USBs: 2", "", "Cannot open 'hw:0,1' capture"});
  const std::string png = unit.root().real("/tmp/panel.png");
  const std::string levels = unit.root().real("/tmp/levels.raw");
  std::ofstream(levels, std::ios::binary)
      .write(reinterpret_cast<const char*>(want.data()), static_cast<std::streamsize>(want.size()));
  const std::string script = unit.root().real("/tmp/compare.py");
  std::ofstream(script) << kComparePng;
  std::string verdict;
  EXPECT_TRUE(qntest::waitUntil(
      "the table on the panel",
      [&] {
        if (SimPanel::writePng(png) != 0) return false;
        verdict = qntest::commandOutput(
            {"python3", script, png, levels, std::string(QN_SOURCE_DIR) + "/tests/support"});
        return verdict == "256 64 8 0 0 0 ink\n";
      },
      5s, 200ms))
      << verdict;
  int status = -1;
  qntest::commandOutput({"pngcheck", "-q", png}, &status);
  EXPECT_EQ(status, 0);
  std::filesystem::create_directories(QN_BINARY_DIR "/test-pictures");
  EXPECT_EQ(SimPanel::writePng(QN_BINARY_DIR "/test-pictures/proofrun-table.png", 2), 0);
}

// Under strace: the simulated board makes no privilege call and sounds no real tone.
TEST(ProofrunRunner, WholeRunMakesNoPortOrToneCall) {
  if (qntest::tracedItself()) GTEST_SKIP() << "already traced";
  ProofrunUnit unit;
  const std::string trace = unit.root().real("/tmp/strace.txt");
  std::vector<std::string> args = {
      "-f",  "-o",      trace, "-e", "trace=iopl,ioperm,ioctl", qntest::programPath("proofrun"),
      "run", "nokeypad"};
  // A sanitizer build's leak checker traces the process itself, which it cannot under
  // strace: the traced run goes without it.
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string saved = options != nullptr ? options : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  qntest::Program strace("/usr/bin/strace", args, unit.root().real("/tmp/proofrun.out"));
  if (options != nullptr) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr ", 10s));
  ASSERT_TRUE(unit.panel().use(15));
  ASSERT_TRUE(unit.waitForLine("Key 15"));
  ASSERT_TRUE(unit.panel().use(15));
  EXPECT_EQ(strace.wait(20s), 250);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.find("iopl("), std::string::npos) << line;
    EXPECT_EQ(line.find("ioperm("), std::string::npos) << line;
    EXPECT_EQ(line.find("KDMKTONE"), std::string::npos) << line;
    EXPECT_EQ(line.find("0x4b30"), std::string::npos) << line;
  }
  EXPECT_GE(unit.tones().size(), 2u);
}

}  // namespace
