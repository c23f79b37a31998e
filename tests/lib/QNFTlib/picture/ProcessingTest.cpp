// Shrinking, grey levels, colour maps and rotations; the whole-factor reduction against
// Pillow's Image.reduce and the rotations against numpy.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/PicGray4.h"
#include "QNFTlib/picture/QNTpicRotator.h"
#include "QNFTlib/picture/QNTpicprocColmap.h"
#include "QNFTlib/picture/QNTpicprocShrink.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "support/UnitRoot.h"

namespace {

using Pixels = std::vector<uint32_t>;

// Mixes the coordinates into a colour that looks random but is the same on each run, so a failure
// can be repeated. The arithmetic is unsigned and may wrap; the final mask leaves the top byte
// zero, as in the pixels the Pillow script writes back.
uint32_t noise(int x, int y) {
  uint32_t v = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return (v ^ (v >> 15)) & 0xFFFFFF;
}

void fillNoise(QNTpicture& picture, int w, int h) {
  picture.create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) picture.setPixel(x, y, noise(x, y));
  }
}

// Runs a python3 script with Pillow and numpy on raw 32-bit pixels written to a file;
// the script writes its answer as raw 32-bit pixels to the second file.
class ToolRun {
 public:
  ToolRun() {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/picture-proc-XXXXXX";
    dir_ = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~ToolRun() { std::filesystem::remove_all(dir_); }
  // Saves the pixels, runs the script and returns what it wrote. The "-" makes Python read the
  // script from standard input; the script then finds the two file names in sys.argv[1] and [2]
  // and its own arguments from [3] on. A failing script is reported with its output, but the
  // caller still gets a result and has to check its size or content.
  Pixels run(const std::string& script, const uint32_t* pixels, size_t count,
             const std::vector<std::string>& args) {
    const std::string in = dir_ + "/in.raw";
    const std::string out = dir_ + "/out.raw";
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file before Python opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels),
               static_cast<std::streamsize>(count * sizeof(uint32_t)));
    std::vector<std::string> argv = {"/usr/bin/python3", "-", in, out};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = -1;
    const std::string report = qntest::commandOutput(argv, &status, script, true);
    EXPECT_EQ(status, 0) << report;
    std::ifstream answer(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(answer)),
                            std::istreambuf_iterator<char>());
    Pixels result(bytes.size() / 4);
    std::memcpy(result.data(), bytes.data(), result.size() * 4);
    return result;
  }

 private:
  std::string dir_;
};

TEST(ShrinkTest, TargetSizesByMode) {
  struct Case {
    const char* what;
    int w, h;
    int32_t mode;
    int tw, th;
    double fx, fy;
    int result;
    int ww, wh;  // size afterwards
  };
  // Mode 0 takes a target size, and a zero side follows from the other: height 32 for 100 x 50
  // gives width 100 * 32 / 50 = 64. Mode 1 keeps the proportions inside the target: 1000 x 100 in
  // 256 x 64 is scaled by 0.256, and the height 25.6 is cut to 25. Mode 2 takes factors, where a
  // zero y factor follows x.
  const Case cases[] = {
      {"whole factor 4 then copy", 1024, 256, 0, 256, 64, 0, 0, 0, 256, 64},
      {"bilinear only", 300, 100, 0, 256, 64, 0, 0, 0, 256, 64},
      {"larger than the picture", 200, 100, 0, 256, 64, 0, 0, -2, 200, 100},
      {"width from the height", 100, 50, 0, 0, 32, 0, 0, 0, 64, 32},
      {"height from the width", 100, 50, 0, 50, 0, 0, 0, 0, 50, 25},
      {"no size", 100, 50, 0, 0, 0, 0, 0, -1, 100, 50},
      {"fit inside, square", 512, 512, 1, 256, 64, 0, 0, 0, 64, 64},
      {"fit inside, wide", 1000, 100, 1, 256, 64, 0, 0, 0, 256, 25},
      {"factor 1.5", 100, 50, 2, 0, 0, 1.5, 0, -1, 100, 50},
      {"factor 0", 100, 50, 2, 0, 0, 0.0, 0, -1, 100, 50},
      {"factor 0.5, y from x", 100, 50, 2, 0, 0, 0.5, 0, 0, 50, 25},
      {"factors 0.5 and 0.2", 100, 50, 2, 0, 0, 0.5, 0.2, 0, 50, 10},
      {"y factor above 1", 100, 50, 2, 0, 0, 0.5, 1.5, -1, 100, 50},
      {"unknown mode", 100, 50, 3, 10, 10, 0, 0, -2, 100, 50},
  };
  for (const Case& c : cases) {
    QNTpicture picture;
    fillNoise(picture, c.w, c.h);
    // Kept to prove that a refused shrink leaves the pixels as they were, not just the size. The
    // picture is packed, so w * h pixels in a row are the whole of it.
    const Pixels before(picture.pixels(), picture.pixels() + c.w * c.h);
    QNTpicprocShrink shrink(c.tw, c.th);
    if (c.mode == 2)
      shrink.setFactors(c.fx, c.fy);
    else
      shrink.setTarget(c.tw, c.th, c.mode);
    EXPECT_EQ(picture.transform(shrink), c.result) << c.what;
    EXPECT_EQ(picture.width(), c.ww) << c.what;
    EXPECT_EQ(picture.height(), c.wh) << c.what;
    EXPECT_EQ(picture.stride(), c.ww) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(Pixels(picture.pixels(), picture.pixels() + c.w * c.h), before) << c.what;
    }
  }
}

// Splits each number into red, green and blue from bits 16, 8 and 0, lets Pillow average k x k
// boxes and packs the result again with a zero top byte.
constexpr const char* kReduce = R"PY(
import sys, numpy as np
from PIL import Image
w, h, k = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
raw = np.fromfile(sys.argv[1], dtype='<u4').reshape(h, w)
rgb = np.stack([(raw >> 16) & 255, (raw >> 8) & 255, raw & 255], axis=-1).astype(np.uint8)
out = np.asarray(Image.fromarray(rgb, 'RGB').reduce(k)).astype(np.uint32)
(out[..., 0] << 16 | out[..., 1] << 8 | out[..., 2]).astype('<u4').tofile(sys.argv[2])
)PY";

TEST(ShrinkTest, WholeFactorsAgreeWithPillowReduce) {
  struct Case {
    int w, h, k;
  };
  // Each k divides both sides without a rest, so the targets are exact, such as 300 / 3 = 100 by
  // 150 / 3 = 50, and no partial boxes arise at the edges.
  for (const Case c : {Case{1024, 256, 4}, Case{300, 150, 3}, Case{64, 32, 2}}) {
    QNTpicture picture;
    fillNoise(picture, c.w, c.h);
    ToolRun tool;
    const Pixels want = tool.run(kReduce, picture.pixels(), static_cast<size_t>(c.w) * c.h,
                                 {std::to_string(c.w), std::to_string(c.h), std::to_string(c.k)});
    QNTpicprocShrink shrink(c.w / c.k, c.h / c.k);
    ASSERT_EQ(picture.transform(shrink), 0);
    // Has to stop the test on a mismatch, because the loop below indexes the picture by the size
    // of the expected result.
    ASSERT_EQ(want.size(), static_cast<size_t>(picture.width()) * picture.height());
    int off = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((picture.pixels()[i] >> shift) & 0xFF);
        const int b = static_cast<int>((want[i] >> shift) & 0xFF);
        // A difference of one per channel is accepted, as two averages may round differently.
        // Larger ones are only counted, so a broken reduction gives one failure per factor instead
        // of thousands.
        if (a - b > 1 || b - a > 1) ++off;
      }
    }
    EXPECT_EQ(off, 0) << c.k;
  }
}

TEST(ShrinkTest, BilinearWeightsAndTruncation) {
  // 3 x 2 to 2 x 2: column 0 from column 0, column 1 half of columns 1 and 2.
  const uint32_t source[] = {0x000000, 0x102030, 0x112233, 0x0A0B0C, 0xFFFFFF, 0x000001};
  const QNTpicCbase view(source, 3, 2, 3);
  QNTpicture picture;
  picture.assign(&view);
  // Three columns onto two is a step of 1.5, so output column 1 lies halfway between source
  // columns 1 and 2. Both rows stay as they are.
  QNTpicprocShrink shrink(2, 2);
  ASSERT_EQ(picture.transform(shrink), 0);
  // Halves truncated: (0x10 + 0x11) / 2 = 0x10, (0x30 + 0x33) / 2 = 0x31, 255.5 / 2 = 0x7F.
  EXPECT_EQ(Pixels(picture.pixels(), picture.pixels() + 4),
            (Pixels{0x000000, 0x102131, 0x0A0B0C, 0x7F7F80}));
}

TEST(GreyTest, LevelsFromTheChannelSum) {
  // The levels equal the channel sum divided by 51 and truncated, so white, 765, gives 15.
  // 0x808080 sums to 384 and gives 7; 0x33 is 51 and just reaches level 1, while 0x32 stays at 0.
  // The top byte does not count, as 0xFF000000 shows.
  const std::pair<uint32_t, uint32_t> cases[] = {{0x00FFFFFF, 15}, {0x00808080, 7}, {0x00000000, 0},
                                                 {0x00FF0000, 5},  {0x00000033, 1}, {0x00000032, 0},
                                                 {0xFF000000, 0},  {0x00FFFF00, 10}};
  uint32_t pixels[8];
  for (size_t i = 0; i < 8; ++i) pixels[i] = cases[i].first;
  PicGray4 grey;
  EXPECT_EQ(grey.process(pixels, 4, 2, 4), 0);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], cases[i].second) << i;
  // Only the view is touched: the padding of a stride stays.
  uint32_t strided[] = {0xFFFFFF, 0x123456, 0xFFFFFF, 0x123456};
  // One column, two rows and a stride of 2 make elements 0 and 2 the picture and elements 1 and 3
  // padding.
  EXPECT_EQ(grey.process(strided, 1, 2, 2), 0);
  EXPECT_EQ(strided[1], 0x123456u);
  EXPECT_EQ(strided[2], 15u);
}

class Invert : public QNTpicprocColmap {
 public:
  // Returned by buildTable, so a test can make the builder fail after it has filled the table.
  int result = 0;
  int seenWidth = 0;

 protected:
  // The table is three runs of 256 entries, for red, green and blue. A different rule for each
  // shows up any mix-up of the channels.
  int buildTable(const QNTpicCbase& picture, uint8_t* table) override {
    seenWidth = picture.width();
    for (int i = 0; i < 256; ++i) {
      table[i] = static_cast<uint8_t>(255 - i);      // red
      table[256 + i] = static_cast<uint8_t>(i);      // green kept
      table[512 + i] = static_cast<uint8_t>(i / 2);  // blue halved
    }
    return result;
  }
};

TEST(ColmapTest, ChannelsMappedApartAndBuilderErrorsReturned) {
  uint32_t pixels[] = {0xAA102030, 0x00FF00FF};
  Invert invert;
  EXPECT_EQ(invert.process(pixels, 2, 1, 2), 0);
  EXPECT_EQ(invert.seenWidth, 2);
  // Red 0x10 becomes 255 - 16 = 0xEF, green 0x20 stays, blue 0x30 is halved to 0x18, and the top
  // byte 0xAA is cleared.
  EXPECT_EQ(pixels[0], 0x00EF2018u);
  EXPECT_EQ(pixels[1], 0x0000007Fu);
  invert.result = -7;
  EXPECT_EQ(invert.process(pixels, 2, 1, 2), -7);
  // Unchanged although the table was filled: an error from the builder stops the mapping. Applying
  // it again would have turned red back to 0x10.
  EXPECT_EQ(pixels[0], 0x00EF2018u);
}

constexpr const char* kRotate = R"PY(
import sys, numpy as np
w, h, k = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
np.rot90(np.fromfile(sys.argv[1], dtype='<u4').reshape(h, w), k).astype('<u4').tofile(sys.argv[2])
)PY";

TEST(RotatorTest, TurnsAgreeWithNumpy) {
  struct Case {
    int mode;
    int numpyTurns;  // numpy turns counter-clockwise
  };
  // Mode 1 is a quarter turn clockwise, 2 a half turn and 3 a quarter turn counter-clockwise. With
  // pixels numbered row by row in 7 x 4, mode 1 must start with the old first column read upwards:
  // 21, 14, 7, 0.
  for (const Case c : {Case{1, -1}, Case{2, 2}, Case{3, 1}}) {
    int w = 7;
    int h = 4;
    Pixels pixels(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    ToolRun tool;
    const Pixels want =
        tool.run(kRotate, pixels.data(), pixels.size(), {"7", "4", std::to_string(c.numpyTurns)});
    QNTpicRotator rotator(c.mode);
    // Turns the pixels in place and updates w and h through references, so a quarter turn leaves 4
    // x 7 in the same 28 elements.
    rotator.rotate(pixels.data(), w, h);
    EXPECT_EQ(pixels, want) << c.mode;
    EXPECT_EQ(w, c.mode == 2 ? 7 : 4);
    EXPECT_EQ(h, c.mode == 2 ? 4 : 7);
  }
  // Nothing for other modes or a side below 2.
  Pixels line = {1, 2, 3};
  int w = 3;
  int h = 1;
  QNTpicRotator rotator(1);
  rotator.rotate(line.data(), w, h);
  EXPECT_EQ(line, (Pixels{1, 2, 3}));
  EXPECT_EQ(w, 3);
  int w2 = 2;
  int h2 = 2;
  Pixels square = {1, 2, 3, 4};
  QNTpicRotator none(4);
  none.rotate(square.data(), w2, h2);
  EXPECT_EQ(square, (Pixels{1, 2, 3, 4}));
}

}  // namespace
