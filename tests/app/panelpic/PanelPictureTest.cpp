// panelpic as a program on a fresh unit root and the simulated board: the usage, the
// picture reduced and turned grey on the panel, the version box, and every failure with
// nothing sent to the panel. Each outcome is kept as a PNG of the panel under
// <build>/test-pictures/.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/panelpic/tool/PanelPicture.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;
using platform::SimPanelConfig;
using Colour = std::function<uint32_t(int, int)>;

constexpr const char* kVersionFile = "/flash/dovuvez/version.txt";
// The box shows the second and third lines, product and version, as "Orvane 2.4.1". The first line
// must match: the failure test has a file with V2 there refused.
constexpr const char* kVersionText =
    "SoftwareUpdateArchive V1\nOrvane\n2.4.1\n2026-12-01\npartition\n";

// A fixed hash of the position, so the picture and the expected panel can be computed separately
// and still agree. Neighbouring pixels differ widely, which makes a shift by one pixel or a wrong
// scale show up as many wrong pixels.
uint32_t noise(int x, int y) {
  uint32_t v = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return (v ^ (v >> 15)) & 0xFFFFFF;
}

// The three channels add up to at most 765, and 765 / 51 = 15 is the brightest level; 0x808080
// gives 384 / 51 = 7, rounded down. The top channel is not masked, so the colour must fit in 24
// bits.
int grey(uint32_t p) { return static_cast<int>(((p & 255) + ((p >> 8) & 255) + (p >> 16)) / 51); }

class PanelPicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPanel::configure(SimPanelConfig{});
    output_ = root_.real("/tmp/panelpic.out");
  }

  // A picture made by netpbm from a PPM the test writes: BMP or PNG by the tool.
  void writePicture(const std::string& unitPath, int w, int h, const Colour& colour,
                    const std::string& tool) {
    std::string ppm = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = colour(x, y);
        // The list appends exactly three bytes, red first, and keeps zero bytes, which a C string
        // would end at.
        ppm += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      }
    }
    root_.writeFile("/tmp/in.ppm", ppm);
    int status = -1;
    const std::string picture =
        qntest::commandOutput({tool, root_.real("/tmp/in.ppm")}, &status, {}, false);
    // A failed assertion leaves just this helper; the calling test goes on without its picture.
    ASSERT_EQ(status, 0) << tool;
    root_.writeFile(unitPath, picture);
  }

  // The program is a process of its own, but the simulated panel keeps its state after the exit,
  // so the caller can examine it. The keep name becomes part of the PNG's name and has to differ
  // between runs, or a later picture replaces an earlier one.
  int run(const std::vector<std::string>& args, const std::string& keep) {
    qntest::Program program(qntest::programPath("panelpic"), args, output_);
    const int status = program.wait(std::chrono::seconds(30));
    std::filesystem::create_directories(QN_BINARY_DIR "/test-pictures");
    EXPECT_EQ(SimPanel::writePng(QN_BINARY_DIR "/test-pictures/panelpic-" + keep + ".png", 2), 0);
    return status;
  }
  std::string output() const {
    std::ifstream in(output_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Panel pixels that differ from want(x, y).
  static int wrongPixels(const std::function<int(int, int)>& want) {
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 256; ++x) wrong += SimPanel::pixel(x, y) != want(x, y);
    }
    return wrong;
  }
  // Black pixels alone would prove little, since a black picture leaves them as well; successful
  // runs also set the control byte to 172, so it must hold something else here.
  static bool panelUntouched() {
    return wrongPixels([](int, int) { return 0; }) == 0 && SimPanel::controlByte() != 172;
  }

  qntest::UnitRoot root_;
  std::string output_;
};

TEST_F(PanelPicTest, WithoutArgumentsPrintsTheUsage) {
  EXPECT_EQ(run({}, "usage"), 255);
  const std::string expected =
      "***** panelpic V1.0 *****\r\n"
      "Usage: panelpic <picture-name> [version-name]\r\n"
      "- The program will load the picture which can be of type BMP or PNG and any size.\r\n"
      "- If a version-name is given version information will be loaded from this file.\r\n"
      "- The picture is resized in both dimensions to fit the 256x64 display of the Orvane. "
      "Furthermore, it is automatically converted to greyscales.\r\n"
      "- After the program has displayed the picture, the product name and the version "
      "string it exits immediately.\r\n";
  EXPECT_EQ(output(), expected);
  // od's reading: six lines, each ending in CR LF, and nothing after the last.
  const std::string od = qntest::commandOutput({"od", "-A", "n", "-c", "-w1", output_});
  int crlf = 0;
  for (size_t at = od.find("\\r\n"); at != std::string::npos; at = od.find("\\r\n", at + 1))
    crlf += od.compare(at + 3, 4, "  \\n") == 0;
  EXPECT_EQ(crlf, 6) << od;
  EXPECT_TRUE(panelUntouched());
}

TEST_F(PanelPicTest, PanelSizedBitmapShownUnchangedInGrey) {
  writePicture("/tmp/panel.bmp", 256, 64, noise, "ppmtobmp");
  EXPECT_EQ(run({"/tmp/panel.bmp"}, "bmp-256x64"), 0);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(wrongPixels([](int x, int y) { return grey(noise(x, y)); }), 0);
  EXPECT_EQ(SimPanel::controlByte(), 172);
  EXPECT_EQ(SimPanel::brightness(), 32);  // 100 % on the panel's controller
  EXPECT_TRUE(SimPanel::displayOn());
}

TEST_F(PanelPicTest, LargerPngReducedByTwo) {
  writePicture("/tmp/wide.png", 512, 128, noise, "pnmtopng");
  EXPECT_EQ(run({"/tmp/wide.png"}, "png-512x128"), 0);
  // Each panel pixel the mean of a 2 x 2 block, channel by channel, then its grey level.
  const auto reduced = [](int x, int y) {
    uint32_t mean = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum += (noise(2 * x + k % 2, 2 * y + k / 2) >> shift) & 255;
      mean |= (sum / 4) << shift;
    }
    return grey(mean);
  };
  EXPECT_EQ(wrongPixels(reduced), 0);
}

TEST_F(PanelPicTest, SmallerPictureShownUnscaledAtTheTopLeft) {
  writePicture("/tmp/small.bmp", 100, 50, noise, "ppmtobmp");
  EXPECT_EQ(run({"/tmp/small.bmp"}, "bmp-100x50"), 0);
  // The picture is not enlarged, and the panel beyond its 100 columns and 50 rows stays black.
  EXPECT_EQ(wrongPixels([](int x, int y) { return x < 100 && y < 50 ? grey(noise(x, y)) : 0; }), 0);
}

TEST_F(PanelPicTest, VersionBoxInTheLowerLeftCorner) {
  writePicture(
      "/tmp/black.png", 256, 64, [](int, int) { return 0u; }, "pnmtopng");
  root_.writeFile(kVersionFile, kVersionText);
  EXPECT_EQ(run({"/tmp/black.png", kVersionFile}, "version-box"), 0);
  // The box: 18 rows from y = 44, a white frame around white text on black.
  int right = 0;
  // The box's width follows its text, so its right edge is measured: on a black picture the last
  // white pixel of row 52 belongs to the frame.
  for (int x = 0; x < 256; ++x) {
    if (SimPanel::pixel(x, 52) == 15) right = x;
  }
  EXPECT_EQ(SimPanel::pixel(2, 52), 15);
  EXPECT_GT(right, 60);
  const int middle = (2 + right) / 2;
  EXPECT_EQ(SimPanel::pixel(middle, 44), 15);
  EXPECT_EQ(SimPanel::pixel(middle, 61), 15);
  int text = 0;
  int outside = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      const bool inBox = x >= 2 && x <= right && y >= 44 && y <= 61;
      // Two pixels are left out along each side, so that the frame is not counted as text.
      const bool inner = x > 3 && x < right - 1 && y > 45 && y < 60;
      if (SimPanel::pixel(x, y) != 0 && !inBox) ++outside;
      if (SimPanel::pixel(x, y) == 15 && inner) ++text;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(text, 60);  // "Orvane 2.4.1"
  EXPECT_EQ(SimPanel::controlByte(), 172);
}

// Three of the cases have a good picture and a bad version file. They hold only if both files are
// checked before anything goes to the panel.
TEST_F(PanelPicTest, FailuresSendNothing) {
  writePicture("/tmp/panel.png", 256, 64, noise, "pnmtopng");
  const std::string png = root_.readFile("/tmp/panel.png");
  root_.writeFile("/tmp/cut.png", png.substr(0, png.size() / 2));
  const std::string version = kVersionText;
  // The valid text of 59 bytes is padded with 942 line feeds to 1001, so its length is the reason
  // for the refusal.
  root_.writeFile("/tmp/long-version.txt", version + std::string(1001 - version.size(), '\n'));
  root_.writeFile("/tmp/bad-version.txt", "SoftwareUpdateArchive V2\n");
  struct Case {
    const char* keep;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"missing-picture", {"/tmp/none.png"}, "Cannot load picture /tmp/none.png\n"},
      {"cut-picture", {"/tmp/cut.png"}, "Cannot load picture /tmp/cut.png\n"},
      {"version-1001-bytes",
       {"/tmp/panel.png", "/tmp/long-version.txt"},
       "Cannot load version info from /tmp/long-version.txt\n"},
      {"version-missing",
       {"/tmp/panel.png", "/tmp/none.txt"},
       "Cannot load version info from /tmp/none.txt\n"},
      {"version-malformed",
       {"/tmp/panel.png", "/tmp/bad-version.txt"},
       "Cannot load version info from /tmp/bad-version.txt\n"},
  };
  for (const Case& c : cases) {
    // A fresh panel for each case, so that pixels sent in one cannot be blamed on the next.
    SimPanel::configure(SimPanelConfig{});
    EXPECT_EQ(run(c.args, c.keep), 255) << c.keep;
    // libpng's own handler may say on standard error what it found first.
    const std::string out = output();
    const std::string message = c.message;
    // The size is compared first because the subtraction is unsigned and would wrap for an output
    // shorter than the message.
    EXPECT_TRUE(out.size() >= message.size() &&
                out.compare(out.size() - message.size(), message.size(), message) == 0)
        << c.keep << ": " << out;
    EXPECT_TRUE(panelUntouched()) << c.keep;
  }
}

TEST_F(PanelPicTest, UnknownControllerIsReportedAndNothingShown) {
  SimPanelConfig config;
  config.controllerId = 0x42;
  // Replaces the default panel from SetUp; the picture is a good one, so the controller is the
  // sole cause of the failure.
  SimPanel::configure(config);
  writePicture("/tmp/panel.bmp", 256, 64, noise, "ppmtobmp");
  EXPECT_EQ(run({"/tmp/panel.bmp"}, "unknown-controller"), 255);
  EXPECT_EQ(output(), "Cannot init frontpanel, error -49997\n");
  EXPECT_TRUE(panelUntouched());
}

// Calls the tool directly, without a process or panel. The first call lacks both picture and font
// and reports the picture, so that check comes first; the second has a picture and gets as far as
// the font.
TEST(PanelPictureJob, MessagesBeforeComposing) {
  qntest::UnitRoot root;
  GRCdisplay canvas(GRCpoint(kGrcPanelWidth, kGrcPanelHeight));
  GRCfont font;
  PanelPicture tool;
  EXPECT_EQ(tool.pictureJob(nullptr, nullptr, canvas, font, true),
            "No picture or version file specified");
  // A bitmap of 1 x 1 pixel, white.
  std::string bmp("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0", 30);
  // The first 30 bytes are given with their length because they contain zeros. With these 24 the
  // header has 54 bytes (0x36); three for the pixel and one to pad the row to four make 58 (0x3a),
  // the size stated in the header.
  bmp += std::string(24, '\0') + "\xff\xff\xff" + std::string(1, '\0');
  root.writeFile("/tmp/one.bmp", bmp);
  EXPECT_EQ(tool.pictureJob("/tmp/one.bmp", nullptr, canvas, font, true), "No font specified!");
  // Grey 7 marks pixels the job does not touch: the picture covers (0, 0) alone, and (1, 0) must
  // keep its 7.
  canvas.clear(7);
  font.setData(kGrcFontBoot13p);
  EXPECT_EQ(tool.pictureJob("/tmp/one.bmp", nullptr, canvas, font, true), "");
  EXPECT_EQ(canvas.getPixel({0, 0}), 15u);
  EXPECT_EQ(canvas.getPixel({1, 0}), 7u);
}

}  // namespace
