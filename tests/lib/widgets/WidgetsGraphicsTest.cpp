// The user interface's graphics additions: its font library, the text console and
// printer, packed bitmaps and BMP images (some written by netpbm's ppmtobmp).
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/GRCbitmap.h"
#include "widgets/GRCbmpshape.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCoutbuf.h"
#include "widgets/GRCprint.h"
#include "widgets/GRCuiFonts.h"

namespace {

// Takes the four numbers in parentheses because the commas of a bare braced rectangle would split
// the arguments of EXPECT_EQ.
GRCrect R(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h}; }

TEST(FontLibraryM, NamesAreCaseSensitive) {
  GRCfontlibS builtIn(kGrcBuiltinFonts);
  // The name under which a font is looked up belongs to this table, not to the data: "F8x4p" here
  // leads to what the built-in library calls "F8x4pHigh". The closing entry is not a font, so
  // three entries give a count of 2.
  const GRCfontlibM::Entry table[] = {{"F9x5m", builtIn.findByName("F9x5m")},
                                      {"F8x4p", builtIn.findByName("F8x4pHigh")},
                                      {"end", nullptr}};
  GRCfontlibM library;
  EXPECT_EQ(0, library.count());
  EXPECT_EQ(nullptr, library.findByName("F9x5m"));
  library.setTable(table);
  EXPECT_EQ(2, library.count());
  EXPECT_EQ(table[0].data, library.findByName("F9x5m"));
  EXPECT_EQ(nullptr, library.findByName("f9x5m"));
  const char* name = nullptr;
  EXPECT_EQ(table[1].data, library.findByIndex(1, &name));
  EXPECT_STREQ("F8x4p", name);
  // Index 2 is the closing entry and already out of range. The place for the name may be null when
  // the caller does not want it.
  EXPECT_EQ(nullptr, library.findByIndex(2, nullptr));
  EXPECT_EQ(nullptr, library.findByIndex(-1, nullptr));
  library.setTable(nullptr);
  EXPECT_EQ(0, library.count());
}

TEST(FontLibraryM, TheUserInterfacesTable) {
  GRCfontlibM library;
  library.setTable(grcUiFontTable());
  EXPECT_EQ(5, library.count());
  EXPECT_EQ(nullptr, library.findByName("f9x5m"));
  EXPECT_EQ(nullptr, library.findByIndex(5, nullptr));
  // The comparisons below are of pointers, so they hold only while the table refers to the
  // built-in data itself.
  GRCfontlibS builtIn(kGrcBuiltinFonts);
  // The same data as the library's fonts, not copies.
  EXPECT_EQ(builtIn.findByName("F9x5m"), library.findByName("F9x5m"));
  EXPECT_EQ(builtIn.findByName("F9x5p"), library.findByName("F9x5p"));
  EXPECT_EQ(builtIn.findByName("F8x4pHigh"), library.findByName("F8x4p"));
  // Widths in pixels: digits is for every digit but "1", which has its own width in one. The
  // capitals lie between leastCapital and mostCapital, w is the exact width of "W", and widest is
  // the upper limit for maxWidth().
  const struct {
    const char* name;
    int digits, one, leastCapital, mostCapital, w, widest;
  } rules[] = {{"Tah08p", 5, 3, 3, 9, 9, 10}, {"Tah10p", 6, 5, 3, 11, 11, 11}};
  for (const auto& r : rules) {
    SCOPED_TRACE(r.name);
    GRCfont font;
    font.setData(library.findByName(r.name));
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(13, font.height());
    EXPECT_EQ(3, font.descent());
    EXPECT_EQ(0, font.fixedWidth());
    EXPECT_EQ(2, font.bytesPerRow());
    EXPECT_EQ(0x7E, font.lastChar());
    // 0x7F is one past the last character, and a code without a glyph has width 0 rather than a
    // substitute's width.
    EXPECT_EQ(0, font.charWidth(0x7F));
    for (char c = '0'; c <= '9'; ++c)
      EXPECT_EQ(c == '1' ? r.one : r.digits, font.charWidth(c)) << c;
    for (char c = 'A'; c <= 'Z'; ++c) {
      EXPECT_GE(font.charWidth(c), r.leastCapital) << c;
      EXPECT_LE(font.charWidth(c), r.mostCapital) << c;
    }
    EXPECT_EQ(r.w, font.charWidth('W'));
    EXPECT_LE(font.maxWidth(), r.widest);
    for (int code = 32; code <= 0x7E; ++code) EXPECT_GE(font.charWidth(code), 1) << code;
    // Nothing of a capital is cut above the cell: the first row of "T" is its bar.
    {
      const int w = font.charWidth('T');
      // The cell starts as zeros and is exactly w pixels wide, so w is also the step from row to
      // row. The glyph is drawn in 15, so any non-zero pixel counts as part of it.
      std::vector<uint32_t> cell(static_cast<size_t>(w * font.height()), 0);
      (void)font.renderGlyph('T', cell.data(), GRCpoint(0, 0), w, 15, 0);
      // Finds the first row with ink. The outer loop ends once top is set; the rest of that row
      // only stores the same y again.
      int top = -1;
      for (int y = 0; y < font.height() && top < 0; ++y)
        for (int x = 0; x < w; ++x)
          if (cell[static_cast<size_t>(y * w + x)] != 0) top = y;
      ASSERT_GE(top, 0);
      int bar = 0;
      for (int x = 0; x < w; ++x) bar += cell[static_cast<size_t>(top * w + x)] != 0;
      // One column of the width may stay blank as the gap to the next character. If the bar were
      // cut off, the first row with ink would be the stem, far narrower than w - 1.
      EXPECT_GE(bar, w - 1);
    }
    // A sheet of the font for review.
    GRCdisplay sheet(GRCpoint(16 * (font.maxWidth() + 1), 6 * 14));
    sheet.clear(0);
    // The 95 codes from 32 to 126 fill 16 columns and 6 rows, each row 14 pixels high for a
    // 13-pixel font. For example "A" is 65: 33 % 16 = 1 and 33 / 16 = 2, so it stands in column 1
    // at y = 28.
    for (int code = 32; code <= 0x7E; ++code) {
      GRCpoint pen(((code - 32) % 16) * (font.maxWidth() + 1), ((code - 32) / 16) * 14);
      font.drawChar(code, sheet, pen, 0, false, 15, 3, kGrcKeepPixel, nullptr, nullptr);
    }
    EXPECT_TRUE(qntest::keptAsPng(sheet, std::string("font-") + r.name));
  }
}

TEST(TextConsole, CapacityKeepsTheTerminator) {
  // A capacity of 4 means three characters and the terminating zero. The fourth putc() answers 0
  // and leaves the text as it was.
  GRCoutbuf out(4, nullptr, nullptr);
  EXPECT_EQ(1, out.putc('a'));
  EXPECT_EQ(1, out.putc('b'));
  EXPECT_FALSE(out.isFull());
  EXPECT_EQ(1, out.putc('c'));
  EXPECT_TRUE(out.isFull());
  EXPECT_EQ(0, out.putc('d'));
  EXPECT_STREQ("abc", out.buffer());
  // Even with nothing to draw on, flush() empties the buffer, so that text does not pile up until
  // putc() refuses it.
  EXPECT_EQ(0, out.flush(false));
  EXPECT_STREQ("", out.buffer());
  EXPECT_EQ(0, out.count());
  // With capacity 0 there is no room even for the terminator, so the first character is refused.
  GRCoutbuf none(0, nullptr, nullptr);
  EXPECT_EQ(0, none.putc('a'));
  EXPECT_EQ(0, none.capacity());
}

TEST(TextConsole, PrinterDrawsAtEachFlushAndContinues) {
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCdisplay display(GRCpoint(64, 16));
  display.clear(0);
  display.dirty().clear();
  GRCprint print(64, &library, &display);
  print.setup(2, 3, 15, 0, "Fnt9");
  print << "Hi";
  // Writing only fills the buffer; the display stays untouched until flush().
  EXPECT_TRUE(display.dirty().isEmpty());
  print.flush(false);
  // Two characters cover 12 x 9 pixels, 6 for each. The pen stays behind them, so the next text
  // starts at x = 2 + 12 = 14. The dirty area is cleared in between so that it shows the second
  // flush alone.
  const GRCrect first = display.dirty().bounds();
  EXPECT_EQ(R(2, 3, 12, 9), first);
  display.dirty().clear();
  print << 42;
  print.flush(false);
  EXPECT_EQ(R(14, 3, 12, 9), display.dirty().bounds());
  // Without a display nothing is drawn, but the buffer is emptied.
  print.setDisplay(nullptr);
  print << "x";
  print.flush(false);
  EXPECT_STREQ("", print.output().buffer());
  EXPECT_TRUE(qntest::keptAsPng(display, "console"));
}

TEST(Bitmap, EveryBitCountWithAndWithoutAColourMap) {
  const uint32_t map[4] = {0, 5, 10, 15};
  // The leftmost pixel sits in the highest bits, and values of several bytes have the high byte
  // first. So 0x50 is 0101 and four unused bits, 0x1B is 00 01 10 11, and the bytes 1, 2 make
  // 0x102. With a map, the pixel's value is an index into it: 2 becomes 10.
  const struct {
    int bits;
    std::vector<uint8_t> data;  // one row of 4 pixels: 0, 1, 2, 3
    const uint32_t* map;
    uint32_t expected[4];
  } cases[] = {
      {1, {0x50}, nullptr, {0, 1, 0, 1}},
      {2, {0x1B}, map, {0, 5, 10, 15}},
      {4, {0x01, 0x23}, nullptr, {0, 1, 2, 3}},
      {8, {0, 1, 2, 3}, map, {0, 5, 10, 15}},
      {16, {0, 0, 0, 1, 1, 2, 0xAB, 0xCD}, nullptr, {0, 1, 0x102, 0xABCD}},
      {24, {0, 0, 0, 0, 0, 1, 1, 2, 3, 0xA, 0xB, 0xC}, nullptr, {0, 1, 0x10203, 0xA0B0C}},
      {32,
       {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 0xF, 0, 0, 0},
       nullptr,
       {0, 1, 0x1020304, 0xF000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    GRCdisplay display(GRCpoint(8, 4));
    // No expected pixel is 7, so a pixel that was not drawn cannot pass for a right one.
    display.clear(7);
    display.dirty().clear();
    GRCbitmap bitmap(GRCpoint(0, 0), GRCpoint(4, 1), c.data.data(), c.bits, kGrcNoColour, c.map);
    display.drawAt(bitmap, GRCpoint(2, 1));
    // The display is 8 pixels wide, so the point (2, 1) is at index 8 + 2.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.expected[i], display.pixels()[8 + 2 + i]) << i;
    EXPECT_EQ(R(2, 1, 4, 1), display.dirty().bounds());
  }
}

TEST(Bitmap, TransparentValueAndRowsOnByteBoundaries) {
  // 2 bits a pixel, 3 pixels a row: each row takes one byte.
  const uint8_t data[] = {0x1B, 0xE4};  // rows 0 1 2 / 3 2 1
  const uint32_t map[4] = {0, 5, 10, 15};
  GRCdisplay display(GRCpoint(4, 3));
  display.clear(7);
  // The transparent value 10 is compared after the map, since a raw pixel is at most 3. Raw 2
  // becomes 10 and leaves the background's 7. The first row 0, 1, 2 thus shows as 0, 5, 7 and the
  // second row 3, 2, 1 as 15, 7, 5; the last two bits of each byte are padding.
  GRCbitmap bitmap(GRCpoint(0, 0), GRCpoint(3, 2), data, 2, 10, map);
  display.drawAt(bitmap, GRCpoint(1, 1));
  EXPECT_TRUE(qntest::displayShows(display, 0, 0, "7777 / 7.57 / 7f75"));
  // Nothing when it does not fit whole, or with bad arguments.
  display.clear(7);
  display.dirty().clear();
  // A width of 3 at x = 2 would reach column 4 of a display with columns 0 to 3. Such a bitmap is
  // left out entirely, not clipped.
  display.drawAt(bitmap, GRCpoint(2, 1));
  display.drawAt(bitmap, GRCpoint(-1, 0));
  GRCbitmap bad(GRCpoint(0, 0), GRCpoint(3, 2), data, 33, kGrcNoColour, nullptr);
  display.drawAt(bad, GRCpoint(0, 0));
  EXPECT_TRUE(display.dirty().isEmpty());
}

// A BMP of bits per pixel and size with a 4-entry grey table; pixels from value(x, y).
std::vector<uint8_t> bmp(int bits, int width, int height, int (*value)(int, int)) {
  const int entries = bits <= 8 ? 1 << bits : 0;
  // Rows are rounded up to whole 32-bit words: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2
  // words, so 8 bytes.
  const int rowBytes = (bits * width + 31) / 32 * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and the table of 4 bytes an
  // entry.
  const int offset = 54 + entries * 4;
  const int size = offset + rowBytes * height;
  std::vector<uint8_t> b(size_t(size), 0);
  // BMP numbers are stored with the low byte first.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(size));
  put32(10, uint32_t(offset));
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bits);
  for (int i = 0; i < entries; ++i) put32(54 + 4 * i, uint32_t(i * 3));
  for (int y = 0; y < height; ++y) {
    // The bottom row comes first in the file, so y = 0 is written last.
    uint8_t* row = &b[size_t(offset + (height - 1 - y) * rowBytes)];
    for (int x = 0; x < width; ++x) {
      const int v = value(x, y);
      if (bits == 24) {
        row[3 * x] = uint8_t(v >> 16), row[3 * x + 1] = uint8_t(v >> 8),
                row[3 * x + 2] = uint8_t(v);
      } else if (bits == 8) {
        row[x] = uint8_t(v);
      } else if (bits == 4) {
        // The left pixel of a pair takes the high half of the byte. Or-ing them in relies on the
        // buffer starting as zeros.
        row[x / 2] |= uint8_t(v << ((x & 1) ? 0 : 4));
      } else {
        row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
      }
    }
  }
  return b;
}

// Neighbouring rows are opposites, 0101 and 1010, so rows drawn in the wrong order show up.
int diagonal(int x, int y) { return (x + y) % 2; }

TEST(BmpShape, HeaderChecksInTheirOrder) {
  // Each case below spoils one byte of this valid image, so the code names the check that failed.
  // Bytes 21 and 25 are the top bytes of width and height, where 0x80 makes them negative.
  const std::vector<uint8_t> good = bmp(4, 8, 2, diagonal);
  EXPECT_EQ(0, GRCbmpshape::checkHeader(good.data()));
  const struct {
    int at;
    uint8_t value;
    int expected;
  } cases[] = {{0, 'X', -2},   {7, 1, -3}, {9, 1, -3},  {14, 12, -4}, {33, 1, -5}, {21, 0x80, -6},
               {25, 0x80, -7}, {3, 0, -8}, {30, 1, -9}, {28, 16, -9}, {28, 2, -9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << int(c.value));
    std::vector<uint8_t> b = good;
    b[size_t(c.at)] = c.value;
    // The good file is 126 bytes long, so byte 3 is already 0 and the low byte must change as well
    // to give a size of 54.
    if (c.at == 3) b[2] = 54;  // a file size below 55
    EXPECT_EQ(c.expected, GRCbmpshape::checkHeader(b.data()));
    GRCbmpshape shape;
    EXPECT_EQ(c.expected, shape.setImage(b.data()));
    // A refused image leaves the shape empty, with neither pixels nor a table to draw from.
    EXPECT_EQ(nullptr, shape.image());
    EXPECT_EQ(0, shape.colourCount());
  }
  EXPECT_EQ(-1, GRCbmpshape::checkHeader(nullptr));
}

TEST(BmpShape, RowsArePaddedAndTheTableComesFirst) {
  // Eight pixels of 4 bits fill one 32-bit word exactly; the ninth needs a second word, most of it
  // padding.
  for (int width : {8, 9}) {
    SCOPED_TRACE(width);
    const std::vector<uint8_t> b = bmp(4, width, 2, diagonal);
    EXPECT_EQ(size_t(54 + 64 + (width == 8 ? 4 : 8) * 2), b.size());
    GRCdisplay display(GRCpoint(10, 3));
    display.clear(7);
    GRCbmpshape shape(GRCpoint(0, 0), b.data(), kGrcNoColour, nullptr);
    EXPECT_EQ(16, shape.colourCount());
    display.drawAt(shape, GRCpoint(0, 1));
    // Table entry i is 3 i: the diagonal pattern in 0 and 3, top row first.
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(uint32_t(3 * diagonal(x, 0)), display.pixels()[10 + x]) << x;
      EXPECT_EQ(uint32_t(3 * diagonal(x, 1)), display.pixels()[20 + x]) << x;
    }
  }
  const std::vector<uint8_t> eight = bmp(8, 3, 1, diagonal);
  EXPECT_EQ(size_t(1078 + 4), eight.size());
  GRCdisplay display(GRCpoint(4, 2));
  // The caller's map takes the place of the image's own table. Pixels 0, 1, 0 become 9, 8, 9, and
  // as 8 is the transparent value, the middle one keeps the background's 1.
  const uint32_t map[256] = {9, 8};
  GRCbmpshape shape(GRCpoint(0, 0), eight.data(), 8, map);
  EXPECT_EQ(256, shape.colourCount());
  display.clear(1);
  display.drawAt(shape, GRCpoint(1, 1));
  EXPECT_TRUE(qntest::displayShows(display, 0, 0, "1111 / 1919", 15));
}

TEST(BmpShape, ImagesWrittenByPpmtobmp) {
  qntest::UnitRoot root;
  // A 5 x 3 colour picture: red, green, blue, white, black along each row.
  std::string ppm = "P6\n5 3\n255\n";
  const uint8_t colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) ppm.append(reinterpret_cast<const char*>(colours[x]), 3);
  }
  root.writeFile("/tmp/in.ppm", ppm);
  // At 24 bits the file holds the colours themselves; at 8 and 4 bits its pixels are indexes into
  // a table the tool writes.
  for (int bits : {24, 8, 4}) {
    SCOPED_TRACE(bits);
    int status = -1;
    const std::string file = root.real("/tmp/out.bmp");
    qntest::shellOutput("ppmtobmp -windows -bpp=" + std::to_string(bits) + " " +
                            root.real("/tmp/in.ppm") + " > " + file + " 2>/dev/null",
                        &status);
    // A missing ppmtobmp also ends here, since the shell then answers a non-zero status.
    ASSERT_EQ(0, status);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    // setImage() is given no length, so the file must be known to hold the headers before they are
    // read.
    ASSERT_GT(b.size(), size_t(54));
    GRCbmpshape shape;
    ASSERT_EQ(0, shape.setImage(b.data()));
    GRCdisplay display(GRCpoint(6, 4));
    display.clear(7);
    display.drawAt(shape, GRCpoint(1, 1));
    // Every row shows 0xRRGGBB... of the table or the pixel itself, in BMP byte order.
    for (int y = 1; y <= 3; ++y) {
      // White and black read the same in either byte order and can be compared exactly, without
      // the top byte. Red and blue are only required to differ.
      const uint32_t* row = display.pixels() + y * 6 + 1;
      EXPECT_EQ(0xFFFFFFu & row[3], bits == 24 ? 0xFFFFFFu : 0xFFFFFFu);
      EXPECT_EQ(0u, row[4] & 0xFFFFFF);
      EXPECT_NE(row[0], row[2]);
    }
  }
}

}  // namespace
