// Views, picture copies and the PNG encoder, whose files are checked by pngcheck and
// decoded again by python3 with zlib alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/QNTpicDstFilnam.h"
#include "QNFTlib/picture/QNTpicDstMem.h"
#include "QNFTlib/picture/QNTpicEncPNG.h"
#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcMem.h"
#include "QNFTlib/picture/QNTpicprocC.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "support/UnitRoot.h"

namespace {

// Decodes an 8-bit RGB PNG without interlacing and prints width, height, level hint and
// the first pixels as hexadecimal RGB triples.
constexpr const char* kDecoder = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, colour, _, _, interlace = ihdr
assert (depth, colour, interlace) == (8, 2, 0)
raw, rows, prev, i = zlib.decompress(idat), [], bytearray(3 * w), 0
for y in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + 3 * w]); i += 1 + 3 * w
    for x in range(3 * w):
        a = line[x - 3] if x >= 3 else 0; b = prev[x]; c = prev[x - 3] if x >= 3 else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
print(w, h, ' '.join(rows[y][3 * x:3 * x + 3].hex() for y in range(h) for x in range(w)))
)";

// Builds the exact line the decoder script prints for the same picture: width, height, then the
// pixels row by row as hexadecimal triples. The closing newline matches the one Python's print
// adds, so the two texts can be compared whole.
std::string expectedText(const QNTpicCbase& view) {
  std::string text = std::to_string(view.width()) + " " + std::to_string(view.height());
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      char hex[8];
      // The mask drops the top byte, which a PNG without alpha cannot carry, and keeps the number
      // to six digits. A space, six digits and the terminator fill the eight bytes of hex exactly.
      std::snprintf(hex, sizeof hex, " %06x", *view.pixelAt(x, y) & 0xFFFFFFu);
      text += hex;
    }
  }
  return text + "\n";
}

TEST(Picture, ViewsAndRectangles) {
  std::vector<uint32_t> pixels(300 * 64);
  QNTpicCbase packed(pixels.data(), 256, 64, 0);
  EXPECT_EQ(packed.stride(), 256);
  QNTpicCbase strided(pixels.data(), 256, 64, 300);
  EXPECT_EQ(strided.stride(), 300);
  // 250 + 6 = 256 ends exactly on the right edge and is accepted. Starting one column later
  // reaches 257, and the view becomes empty instead of being cut to fit.
  QNTpicCbase edge(strided, 250, 0, 6, 1);
  EXPECT_FALSE(edge.isEmpty());
  QNTpicCbase outside(strided, 251, 0, 6, 1);
  EXPECT_TRUE(outside.isEmpty());
  QNTpicCbase clipped;
  // Here false means that the rectangle fitted as given. Zero width and height take what is left
  // from the corner, 256 - 10 = 246 by 64 - 10 = 54, and the call returns true.
  EXPECT_FALSE(clipped.clip(strided, 255, 0, 1, 1));
  EXPECT_TRUE(clipped.clip(strided, 10, 10, 0, 0));
  EXPECT_EQ(clipped.width(), 246);
  EXPECT_EQ(clipped.height(), 54);
  // An index counts in the stride, not the width: 1 * 300 + 2 = 302. Column 256 is one past the
  // last, so it gives -1 even though the row's padding has memory there.
  EXPECT_EQ(strided.index(2, 1), 302);
  EXPECT_EQ(strided.index(256, 0), -1);
  EXPECT_TRUE(strided.containsRect(0, 0, 256, 64));
  EXPECT_FALSE(strided.containsRect(1, 0, 256, 64));
  QNTpicCbase invalid(nullptr, 10, 10, 10);
  EXPECT_TRUE(invalid.isEmpty());
  EXPECT_EQ(invalid.width(), 0);
}

// Flips the three colour channels and keeps the top byte. Rows are reached through the stride, so
// padding between them is left alone.
class Invert : public QNTpicprocC {
 public:
  int process(uint32_t* pixels, int width, int height, int stride) override {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[y * stride + x] ^= 0xFFFFFFu;
    return 0;
  }
};

TEST(Picture, AssignPacksAndReusesTheBuffer) {
  // Each source pixel holds its own index, so a copied value tells where it came from. The view
  // shows 100 of 128 columns, and pixel (99, y) must be y * 128 + 99 although the copy is packed
  // to a stride of 100.
  std::vector<uint32_t> source(128 * 50);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i);
  QNTpicCbase view(source.data(), 100, 50, 128);
  QNTpicture picture;
  picture.assign(&view);
  ASSERT_EQ(picture.width(), 100);
  EXPECT_EQ(picture.stride(), 100);
  for (int y = 0; y < 50; ++y)
    EXPECT_EQ(*picture.pixelAt(99, y), static_cast<uint32_t>(y * 128 + 99));
  QNTpicCbase smaller(source.data(), 10, 10, 10);
  picture.assign(&smaller);
  // The 10 x 10 copy keeps the buffer of 100 * 50 = 5000 pixels. With false as the last argument,
  // a size needing 5000 still fits, while 101 * 50 = 5050 is refused.
  EXPECT_EQ(picture.capacity(), 5000);
  EXPECT_TRUE(picture.setSize(100, 50, false));
  EXPECT_FALSE(picture.setSize(101, 50, false));
  Invert invert;
  EXPECT_EQ(picture.process(invert), 0);
  EXPECT_EQ(*picture.pixelAt(0, 0), 0xFFFFFFu);
  picture.assign(nullptr);
  EXPECT_TRUE(picture.isEmpty());
  EXPECT_EQ(picture.process(invert), QNNpicError::kNoPicture);
}

TEST(Picture, RgbBytesBecomePixels) {
  // Each row takes 9 bytes: two pixels of three bytes and three bytes of padding. The second row
  // therefore starts at the 4; reading the rows as packed would give 0x090909 for pixel (0, 1).
  const uint8_t rgb[] = {255, 128, 0, 1, 2, 3, 9, 9, 9, 4, 5, 6, 7, 8, 9, 9, 9, 9};
  QNTpicture picture;
  picture.fromRGB24(rgb, 2, 2, 9);
  ASSERT_FALSE(picture.isEmpty());
  EXPECT_EQ(*picture.pixelAt(0, 0), 0xFF8000u);
  EXPECT_EQ(*picture.pixelAt(1, 0), 0x010203u);
  EXPECT_EQ(*picture.pixelAt(0, 1), 0x040506u);
}

TEST(Picture, PngReadBackByPngcheckAndPython) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/decode.py", kDecoder);
  QNTpicture picture(7, 5);
  picture.fill(0x102030);
  picture.setPixel(0, 0, 0xFF8000);
  // The last pixel carries a top byte of 0xAB, which must leave no trace in the file: the decoder
  // has to print 0000ff for it.
  picture.setPixel(6, 4, 0xAB0000FF);
  picture.setPixel(3, 2, 0x00FFFF);
  // -1 and 12 lie outside the deflate levels 0 to 9 and must still give a valid file with the same
  // pixels.
  for (int level : {-1, 0, 6, 12}) {
    SCOPED_TRACE(level);
    const std::string path = "/tmp/p" + std::to_string(level) + ".png";
    ASSERT_EQ(picture.savePNG(path.c_str(), level), 0);
    int status = -1;
    const std::string check =
        qntest::commandOutput({"pngcheck", root.real(path)}, &status, {}, true);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(qntest::commandOutput({"python3", root.real("/tmp/decode.py"), root.real(path)}),
              expectedText(picture));
  }
}

TEST(Picture, EncoderLevelAndEmptyPicture) {
  uint32_t pixel = 0x123456;
  QNTpicEncPNG high(12);
  high.setPicture(&pixel, 1, 1, 0);
  QNTpicDstMem memory;
  ASSERT_EQ(high.encode(memory), 0);
  EXPECT_EQ(high.level(), 9);
  QNTpicEncPNG low(-1);
  low.setPicture(&pixel, 1, 1, 0);
  ASSERT_EQ(low.encode(memory), 0);
  EXPECT_EQ(low.level(), 0);
  QNTpicEncPNG nothing(6);
  EXPECT_EQ(nothing.encode(memory), QNNpicError::kNothingToEncode);
  qntest::UnitRoot root;
  QNTpicture empty;
  EXPECT_EQ(empty.savePNG("/tmp/x.png", 6), QNNpicError::kNothingToEncode);
}

// A destination that refuses after some bytes, as a full disk does.
class FullAfter : public QNTpicDstBase {
 public:
  explicit FullAfter(int room) : room_(room) {}
  int write(const void*, int count) override {
    // The count is taken off even when the write is refused, so room_ stays negative and later
    // writes fail as well. With room for 40, writes of 30 and 20 leave 10 and then -10: the first
    // returns 1, the second 0.
    room_ -= count;
    return room_ >= 0 ? 1 : 0;
  }

 private:
  int room_;
};

TEST(Picture, FailedWritesAreReported) {
  QNTpicture picture(64, 64);
  picture.fill(0x55AA33);
  // The pixels are 64 * 64 * 3 = 12288 bytes as RGB, and deflate at level 0 stores them without
  // shrinking. Even a room of 200 thus runs out before the picture is complete.
  for (int room : {0, 40, 200}) {
    SCOPED_TRACE(room);
    FullAfter full(room);
    QNTpicEncPNG encoder(0);
    encoder.setPicture(picture.pixels(), 64, 64, 64);
    EXPECT_EQ(encoder.encode(full), QNNpicError::kFileWriteError);
  }
  // On Linux /dev/full opens normally and fails each write with "no space left", so this reaches
  // the write error. The missing directory below fails earlier, when the file is created.
  EXPECT_EQ(picture.savePNG("/dev/full", 0), QNNpicError::kFileWriteError);
  EXPECT_EQ(picture.savePNG("/nonexistent-dir/x.png", 0), QNNpicError::kCannotCreateFile);
}

TEST(Picture, MemoryDestinationAndSource) {
  std::vector<uint8_t> block(200000, 7);
  QNTpicDstMem memory;
  EXPECT_EQ(memory.write(block.data(), 200000), 1);
  EXPECT_EQ(memory.capacity(), 204800);
  int length = 0;
  // take() hands the buffer to the caller, who frees it with delete[], and leaves the destination
  // at length 0.
  std::unique_ptr<unsigned char[]> data(memory.take(length));
  EXPECT_EQ(length, 200000);
  EXPECT_EQ(memory.length(), 0);

  QNTpicSrcMem source(block.data(), 10);
  uint8_t buffer[8];
  EXPECT_EQ(source.read(buffer, 8), 8);
  EXPECT_EQ(source.read(buffer, 8), 2);
  EXPECT_EQ(source.read(nullptr, -1), -1);
  EXPECT_EQ(source.rewind(), 0);
  // count goes in as the number wanted and comes back as the number available. All 10 bytes are
  // there again only because of the rewind; the reads above had used them up.
  int count = 20;
  source.readBlock(count);
  EXPECT_EQ(count, 10);
}

TEST(Picture, ErrorTexts) {
  // The two codes share one text. The different defaults prove that it comes from the code, since
  // returning the default would give "x" and "y".
  EXPECT_STREQ(QNTpicture::errorText(-6688, "x"), QNTpicture::errorText(-6694, "y"));
  EXPECT_STREQ(QNTpicture::errorText(-6691, "x"), "Cannot create file");
  EXPECT_STREQ(QNTpicture::errorText(-1, "default"), "default");
}

}  // namespace
