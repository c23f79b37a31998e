// The BMP and PNG readers and the general decoder against pictures made by real tools
// (netpbm, ImageMagick, Pillow and PNGs written with zlib), compared pixel for pixel with
// Pillow's reading of the same files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/QNTpicDec.h"
#include "QNFTlib/picture/QNTpicDecBMP.h"
#include "QNFTlib/picture/QNTpicDecPNG.h"
#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicSrcMem.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "support/UnitRoot.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector and no error here; the caller notices it by
// the size or the decoding result.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes in place, lowest first, as BMP headers store their numbers: 12 becomes 0C
// 00 00 00. The vector must already reach to at + 4.
void putLe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

class DecoderTest : public ::testing::Test {
 protected:
  // Runs once for all tests of the class, which share the generated pictures and only read them.
  static void SetUpTestSuite() {
    // A writable array, because mkdtemp puts the real name in place of the X characters.
    char pattern[] = "/tmp/picture-fixtures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Stored before the script runs, so that the folder is removed afterwards even when making the
    // fixtures fails.
    dir_ = pattern;
    int status = -1;
    const std::string report = qntest::commandOutput(
        {"/usr/bin/python3", QN_SOURCE_DIR "/tests/lib/QNFTlib/picture/make_fixtures.py", dir_},
        &status, {}, true);
    ASSERT_EQ(status, 0) << report;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  static Bytes fixture(const std::string& name) { return readBytes(dir_ + "/" + name); }

  // Works for the two single readers and for the general decoder, as each has a decode() taking a
  // source. The source ends with this call, so the tests look only at what the reader itself
  // holds.
  template <typename Reader>
  static int decode(Reader& reader, const Bytes& bytes) {
    QNTpicSrcMem source(bytes.data(), static_cast<int>(bytes.size()));
    return reader.decode(source);
  }

  // The decoder's pixels against Pillow's RGB reading of the fixture.
  static void expectLikePillow(const QNTpicDecbase& decoder, const std::string& name) {
    const Bytes rgb = fixture(name + ".rgb");
    // Three bytes per pixel are expected. A wrong size ends the comparison here, before the loop
    // could read past the decoder's pixels.
    ASSERT_EQ(rgb.size(), static_cast<size_t>(decoder.width()) * decoder.height() * 3) << name;
    int wrong = 0;
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
      const uint32_t want =
          (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
      // Pixels are packed as 0xRRGGBB, so the bytes 12 34 56 are compared as 0x123456. The top
      // byte is left out of this comparison.
      if ((decoder.pixels()[i] & 0xFFFFFF) != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << name;
  }

  static inline std::string dir_;
};

TEST_F(DecoderTest, BitmapsDecodeAsPillowReadsThem) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  // BMP rows are padded to a multiple of four bytes, and widths 10 and 3 give different padding:
  // at 24 bits a row of 10 takes 30 bytes and is stored in 32, one of 3 takes 9 and is stored in
  // 12.
  const Case cases[] = {
      {"bpp1-w10.bmp", 10, 5},  {"bpp1-w3.bmp", 3, 5},   {"bpp4-w10.bmp", 10, 5},
      {"bpp4-w3.bmp", 3, 5},    {"bpp8-w10.bmp", 10, 5}, {"bpp8-w3.bmp", 3, 5},
      {"bpp24-w10.bmp", 10, 5}, {"bpp24-w3.bmp", 3, 5},  {"short-table.bmp", 7, 4},
      {"bpp16.bmp", 3, 4},      {"bpp32.bmp", 5, 3}};
  for (const Case& c : cases) {
    QNTpicDecBMP reader;
    ASSERT_EQ(decode(reader, fixture(c.name)), 0) << c.name;
    EXPECT_EQ(reader.width(), c.width) << c.name;
    EXPECT_EQ(reader.height(), c.height) << c.name;
    expectLikePillow(reader, c.name);
    const Bytes bytes = fixture(c.name);
    QNTpicSrcMem header(bytes.data(), static_cast<int>(bytes.size()));
    int w = 0;
    int h = 0;
    EXPECT_TRUE(QNTpicDecBMP::readSize(header, w, h));
    EXPECT_EQ(w, c.width);
    // Uses the source that readSize has just read from, so reading the size must not spoil a later
    // check.
    EXPECT_EQ(QNTpicDecBMP::check(header), 0);
  }
}

TEST_F(DecoderTest, PngsDecodeAsPillowReadsThem) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {{"rgba16.png", 4, 3},
                        {"grey2.png", 8, 2},
                        {"palette-trns.png", 6, 3},
                        {"interlaced.png", 33, 17}};
  for (const Case& c : cases) {
    QNTpicDecPNG reader;
    ASSERT_EQ(decode(reader, fixture(c.name)), 0) << c.name;
    EXPECT_EQ(reader.width(), c.width) << c.name;
    EXPECT_EQ(reader.height(), c.height) << c.name;
    expectLikePillow(reader, c.name);
    // The top byte has to be 0 in every pixel, also for the pictures that come with transparency.
    for (int i = 0; i < reader.width() * reader.height(); ++i)
      ASSERT_EQ(reader.pixels()[i] >> 24, 0u) << c.name;
  }
  QNTpicDecPNG grey;
  ASSERT_EQ(decode(grey, fixture("grey2.png")), 0);
  // Two-bit grey has four levels, spread over the full range in steps of 85: level 1 becomes 0x55
  // and level 3 becomes 0xFF.
  EXPECT_EQ(grey.pixels()[0], 0x000000u);
  EXPECT_EQ(grey.pixels()[1], 0x555555u);
  EXPECT_EQ(grey.pixels()[3], 0xFFFFFFu);
}

TEST_F(DecoderTest, BitmapErrorsInTheirOrder) {
  Bytes good = fixture("bpp24-w10.bmp");
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes reserved = good;
  // Bytes 6 to 9 of the file header are reserved and have to be zero.
  reserved[7] = 1;
  Bytes coreHeader = good;
  // The size of the info header is stored at offset 14; 12 marks the older core header, which this
  // reader does not take.
  putLe32(coreHeader, 14, 12);
  Bytes compressedNotBm = fixture("rle.bmp");
  // This file has two faults, a wrong magic and compression. The expected result shows that the
  // magic is tested first.
  compressedNotBm[1] = 'X';
  Bytes bits2 = good;
  // Offset 28 holds the bits per pixel.
  bits2[28] = 2;
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
  };
  const Case cases[] = {
      {"ten bytes", Bytes(good.begin(), good.begin() + 10), QNNpicError::kBmpShortHeader},
      {"cut header", fixture("cut-header.bmp"), QNNpicError::kBmpShortHeader},
      {"not BM", notBm, QNNpicError::kBmpNotAccepted},
      {"reserved", reserved, QNNpicError::kBmpNotAccepted},
      {"core header", coreHeader, QNNpicError::kBmpNotAccepted},
      {"magic before compression", compressedNotBm, QNNpicError::kBmpNotAccepted},
      {"run-length", fixture("rle.bmp"), QNNpicError::kBmpCompressed},
      {"2 bits", bits2, QNNpicError::kBmpNotAccepted},
      {"cut rows", fixture("cut-rows.bmp"), QNNpicError::kDataEnded},
      {"cut table", fixture("cut-table.bmp"), QNNpicError::kDataEnded},
      {"a PNG", fixture("grey2.png"), QNNpicError::kBmpNotAccepted},
  };
  for (const Case& c : cases) {
    QNTpicDecBMP reader;
    EXPECT_EQ(decode(reader, c.bytes), c.result) << c.what;
    QNTpicSrcMem source(c.bytes.data(), static_cast<int>(c.bytes.size()));
    // check() is compared for faults in the headers only. Missing rows or colour table entries
    // come to light during decoding, and the 2-bit case is left out of the comparison.
    if (c.result != QNNpicError::kDataEnded && std::string(c.what) != "2 bits") {
      EXPECT_EQ(QNTpicDecBMP::check(source), c.result) << c.what;
    }
  }
}

TEST_F(DecoderTest, BitmapWithoutRowsIsEmptyAndOversizedOneIsRefused) {
  const Bytes good = fixture("bpp24-w10.bmp");
  Bytes topDown = good;
  // The height is stored at offset 22, and a negative one marks a bitmap with its top row first.
  // The reader reports success but holds no pixels, and a picture loaded from it is empty.
  putLe32(topDown, 22, static_cast<uint32_t>(-5));
  QNTpicDecBMP reader;
  EXPECT_EQ(decode(reader, topDown), 0);
  EXPECT_EQ(reader.width(), 0);
  EXPECT_EQ(reader.pixels(), nullptr);
  QNTpicture picture;
  EXPECT_EQ(picture.loadMemory(topDown.data(), static_cast<int>(topDown.size())), 0);
  EXPECT_TRUE(picture.isEmpty());

  // Sizes whose 32-bit product wraps to a small buffer, and ones just over the limit.
  const std::pair<uint32_t, uint32_t> sizes[] = {
      {65536, 65537}, {0x7FFFFFFF, 3}, {16385, 1}, {1, 16385}, {16384, 4097}};
  // A side may be at most 16384 and the whole picture at most 16384 * 4096 pixels. 65536 * 65537
  // is 2^32 + 65536, which would pass as 65536 in 32 bits.
  for (const auto& [w, h] : sizes) {
    Bytes huge = good;
    putLe32(huge, 18, w);
    putLe32(huge, 22, h);
    QNTpicDecBMP oversized;
    EXPECT_EQ(decode(oversized, huge), QNNpicError::kBmpNotAccepted) << w << " x " << h;
  }
  // Exactly at both limits the size is accepted. The result is then kDataEnded, because the small
  // file runs out of rows.
  Bytes largest = good;
  putLe32(largest, 18, 16384);
  putLe32(largest, 22, 4096);
  QNTpicDecBMP atLimit;
  EXPECT_EQ(decode(atLimit, largest), QNNpicError::kDataEnded);
}

// A PNG of one IHDR with the given size (and a valid checksum), then nothing.
Bytes pngHeader(uint32_t width, uint32_t height) {
  // The chunk type, then width and height as zeros to be filled in, 8 bits per sample, colour type
  // 2 (RGB) and three zero bytes for compression, filter and interlacing.
  Bytes chunk = {'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    chunk[4 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
    chunk[8 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
  }
  // The CRC-32 of PNG covers the chunk's type and data but not its length. It has to be right, or
  // the reader would fail on the checksum before the size matters.
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : chunk) {
    crc ^= byte;
    // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  for (unsigned char byte : chunk) png.push_back(byte);
  // PNG stores its numbers with the highest byte first, unlike BMP.
  for (int i = 0; i < 4; ++i) png.push_back(static_cast<unsigned char>(crc >> (24 - 8 * i)));
  return png;
}

TEST_F(DecoderTest, PngErrorsInTheirOrder) {
  const Bytes good = fixture("interlaced.png");
  Bytes badCrc = good;
  // Signature, length, type and data of the first chunk take 8 + 4 + 4 + 13 = 29 bytes, so byte 30
  // lies inside its checksum.
  badCrc[30] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
  };
  // Too few bytes for the signature give kDataEnded and a wrong signature kPngNoSignature;
  // whatever goes wrong after a valid signature ends as kPngFailed.
  const Case cases[] = {
      {"three bytes", Bytes(good.begin(), good.begin() + 3), QNNpicError::kDataEnded},
      {"a BMP", fixture("bpp8-w3.bmp"), QNNpicError::kPngNoSignature},
      {"cut", fixture("cut.png"), QNNpicError::kPngFailed},
      {"signature only", Bytes(good.begin(), good.begin() + 8), QNNpicError::kPngFailed},
      {"damaged", badCrc, QNNpicError::kPngFailed},
      {"wrapping size", pngHeader(65536, 65537), QNNpicError::kPngFailed},
      {"over the side limit", pngHeader(16385, 1), QNNpicError::kPngFailed},
      {"over the pixel limit", pngHeader(16384, 4097), QNNpicError::kPngFailed},
      {"header without data", pngHeader(100, 100), QNNpicError::kPngFailed},
  };
  for (const Case& c : cases) {
    QNTpicDecPNG reader;
    EXPECT_EQ(decode(reader, c.bytes), c.result) << c.what;
  }
}

TEST_F(DecoderTest, GeneralDecoderTriesPngThenBmp) {
  const Bytes png = fixture("palette-trns.png");
  const Bytes bmp = fixture("bpp4-w10.bmp");
  const Bytes cut = fixture("cut.png");
  struct Case {
    QNTpicDec::Readers readers;
    // Only a pointer is kept, so the three fixtures above have to outlive the table.
    const Bytes* bytes;
    int result;
    int width;
  };
  // When no reader succeeds the general decoder gives kDecodingUnavailable and not the error of a
  // single reader: the cut PNG fails as a PNG and is then no BMP either. The width stays 0 in
  // those cases.
  const Case cases[] = {
      {QNTpicDec::Readers::kPngAndBmp, &png, 0, 6},
      {QNTpicDec::Readers::kPngAndBmp, &bmp, 0, 10},
      {QNTpicDec::Readers::kPngAndBmp, &cut, QNNpicError::kDecodingUnavailable, 0},
      {QNTpicDec::Readers::kBmpOnly, &bmp, 0, 10},
      {QNTpicDec::Readers::kBmpOnly, &png, QNNpicError::kDecodingUnavailable, 0},
      {QNTpicDec::Readers::kNone, &bmp, QNNpicError::kDecodingUnavailable, 0},
  };
  for (const Case& c : cases) {
    QNTpicDec decoder(c.readers);
    EXPECT_EQ(decode(decoder, *c.bytes), c.result);
    EXPECT_EQ(decoder.width(), c.width);
  }
  // Built without an argument, the decoder must also be able to read a BMP.
  QNTpicDec decoder;
  ASSERT_EQ(decode(decoder, bmp), 0);
  expectLikePillow(decoder, "bpp4-w10.bmp");
}

TEST_F(DecoderTest, PictureLoadsFilesAndMemory) {
  qntest::UnitRoot root;
  const Bytes png = fixture("interlaced.png");
  // Written below the unit root; loadFile is given the same path as the unit sees it.
  root.writeFile("/tmp/boot.png", std::string(png.begin(), png.end()));
  QNTpicture picture;
  ASSERT_EQ(picture.loadFile("/tmp/boot.png"), 0);
  EXPECT_EQ(picture.width(), 33);
  EXPECT_EQ(picture.height(), 17);
  // Stride is counted in pixels here, equal to the width of 33, not in bytes.
  EXPECT_EQ(picture.stride(), 33);
  // A failed load also drops the picture held before, so the old image cannot be mistaken for the
  // new one.
  EXPECT_EQ(picture.loadFile("/tmp/missing.png"), QNNpicError::kFileNotFound);
  EXPECT_TRUE(picture.isEmpty());

  const Bytes bmp = fixture("bpp8-w10.bmp");
  ASSERT_EQ(picture.loadMemory(bmp.data(), static_cast<int>(bmp.size())), 0);
  EXPECT_EQ(picture.width(), 10);
  const Bytes cut = fixture("cut-rows.bmp");
  // The picture reports the general decoder's error, although the BMP reader alone gives
  // kDataEnded for the same bytes.
  EXPECT_EQ(picture.loadMemory(cut.data(), static_cast<int>(cut.size())),
            QNNpicError::kDecodingUnavailable);
  EXPECT_TRUE(picture.isEmpty());
}

}  // namespace
