// Fonts and font libraries: the built-in library block, lookups, widths, fitting, the
// underline and drawing single characters; a PNG sheet of every built-in font.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "QNFTlib/strings/QNTastr.h"
#include "TinyFont.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"

namespace {

using grctest::Cleared;
using grctest::R;
using grctest::showsPicture;

// A fixed of 0 marks a proportional font. The length counts the whole entry, its 20 bytes of
// length and name included.
struct Entry {
  const char* name;
  int height, descent, fixed, bytesPerRow, last, length, widest;
};

// The library's table; widest: the widest glyph a proportional font may have.
const Entry kEntries[] = {
    {"F13x7pArial", 13, 3, 0, 2, 127, 2617, 13}, {"F7x3p", 7, 1, 0, 1, 127, 793, 5},
    {"F7x5m", 7, 1, 5, 1, 127, 697, 5},          {"F7x5p", 7, 1, 0, 1, 127, 793, 5},
    {"F8x3p", 8, 2, 0, 1, 127, 889, 5},          {"F8x4m", 8, 2, 4, 1, 127, 793, 4},
    {"F8x4pHigh", 8, 1, 0, 1, 127, 889, 5},      {"F8x5m", 8, 2, 5, 1, 127, 793, 5},
    {"F8x5mTirva", 8, 2, 5, 1, 127, 793, 5},     {"F8x5p", 8, 2, 0, 1, 127, 889, 5},
    {"F8x5pHigh", 8, 1, 0, 1, 127, 889, 5},      {"F9x5m", 9, 2, 5, 1, 127, 889, 5},
    {"F9x5p", 9, 2, 0, 1, 127, 985, 5},          {"Fnt6", 6, 1, 3, 1, 127, 601, 3},
    {"Fnt6p", 6, 1, 0, 1, 127, 697, 5},          {"Fnt9", 9, 1, 5, 1, 127, 889, 5},
    {"Fnt9p", 9, 1, 0, 1, 127, 985, 5},          {"Fnt11", 11, 2, 5, 1, 127, 1081, 5},
    {"Fnt11p", 11, 2, 0, 1, 127, 1177, 5},
};

TEST(Font, BuiltInLibraryBlockHoldsTheTable) {
  const uint8_t* block = kGrcBuiltinFonts;
  // The 4 bytes of magic, the 19 entry lengths, 18139 together, and the 4 closing bytes make
  // 18147. Changing a font therefore changes this number and its row in the table.
  EXPECT_EQ(size_t(18147), kGrcBuiltinFontsSize);
  EXPECT_EQ(0, std::memcmp(block, "FONT", 4));
  EXPECT_EQ(0, std::memcmp(block + kGrcBuiltinFontsSize - 4, "\xFF\xFF\xFF\xFF", 4));
  GRCfontlibS library(block);
  EXPECT_EQ(19, library.count());
  // Walks the block by hand beside the library. An entry has its length at 0, its name at 4 and
  // the font data at 20, and the next entry follows directly.
  const uint8_t* entry = block + 4;
  for (int i = 0; i < 19; ++i) {
    const Entry& e = kEntries[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(uint32_t(e.length), GRCfontlibS::lengthAt(entry));
    EXPECT_STREQ(e.name, reinterpret_cast<const char*>(entry + 4));
    const char* name = nullptr;
    const uint8_t* data = library.findByIndex(i, &name);
    // Compares addresses, not contents: the library must hand out pointers into the block itself.
    // The check is fatal because the font is about to read from this pointer.
    ASSERT_EQ(entry + 20, data);
    EXPECT_EQ(reinterpret_cast<const char*>(entry + 4), name);
    GRCfont font;
    font.setData(data);
    EXPECT_TRUE(font.isValid());
    EXPECT_EQ(e.height, font.height());
    EXPECT_EQ(e.descent, font.descent());
    EXPECT_EQ(e.fixed, font.fixedWidth());
    EXPECT_EQ(e.bytesPerRow, font.bytesPerRow());
    EXPECT_EQ(e.last, font.lastChar());
    // 96 glyphs cover the codes 32 to 127. For F7x5m this is 25 + 96 * 7 = 697; the proportional
    // F7x5p needs 8 bytes per glyph, one more than its 7 rows, and comes to 793.
    EXPECT_EQ(e.length, 20 + 5 + 96 * font.glyphStride());
    for (int code = 32; code <= 127; ++code) {
      const int w = font.charWidth(code);
      if (e.fixed != 0) {
        EXPECT_EQ(e.fixed, w);
      } else {
        EXPECT_TRUE(w >= 1 && w <= e.widest) << "code " << code << " width " << w;
      }
    }
    EXPECT_EQ(font.height() * font.maxWidth(), font.cacheSize());
    // 31 and 128 lie just outside the range 32 to 127 and have no width. The text below holds
    // bytes from 0x80 up, which are negative where char is signed and must count as outside too.
    EXPECT_EQ(0, font.charWidth(31));
    EXPECT_EQ(0, font.charWidth(128));
    EXPECT_EQ(0, font.textWidth("\x80\xFF", 0));
    entry += e.length;
  }
  // The lengths must lead exactly to the closing bytes, which stand where another entry's length
  // would be.
  EXPECT_EQ(block + kGrcBuiltinFontsSize - 4, entry);
}

TEST(Font, BootPictureToolFont) {
  GRCfont font;
  // Not taken from a library: the array goes straight to setData, as the address 20 bytes into a
  // library entry does elsewhere.
  font.setData(kGrcFontBoot13p);
  ASSERT_TRUE(font.isValid());
  EXPECT_EQ(13, font.height());
  EXPECT_EQ(3, font.descent());
  EXPECT_EQ(0, font.fixedWidth());
  EXPECT_EQ(2, font.bytesPerRow());
  EXPECT_EQ(126, font.lastChar());
  for (int code = 32; code <= 125; ++code) {
    EXPECT_TRUE(font.charWidth(code) >= 1 && font.charWidth(code) <= 10) << code;
  }
}

TEST(Font, LibraryLookups) {
  GRCfontlibS library(kGrcBuiltinFonts);
  // Index 11 is F9x5m, so the name is found whatever its case. Below, a negative index gives the
  // first font, one past the last gives null, and the mere beginning of a name finds nothing.
  EXPECT_EQ(library.findByIndex(11, nullptr), library.findByName("f9x5M"));
  EXPECT_EQ(library.findByIndex(0, nullptr), library.findByIndex(-3, nullptr));
  EXPECT_EQ(nullptr, library.findByIndex(19, nullptr));
  EXPECT_EQ(nullptr, library.findByName("F9x5"));
  EXPECT_EQ(nullptr, library.findByName(nullptr));
  const uint8_t* cursor = nullptr;
  std::vector<std::string> names;
  const uint8_t* data = nullptr;
  // A null cursor starts the walk and each call moves it on. After the last font next returns null
  // and leaves the cursor null again, as it was at the start.
  while (const char* name = library.next(cursor, &data)) {
    names.emplace_back(name);
    EXPECT_EQ(library.findByName(name), data);
  }
  EXPECT_EQ(size_t(19), names.size());
  EXPECT_EQ("Fnt11p", names.back());
  EXPECT_EQ(nullptr, cursor);
}

TEST(Font, AttachRefusesBrokenBlocks) {
  // One entry of 30 bytes, high byte of the length first: 20 for length and name, 10 of data. With
  // the magic and the closing bytes the block has 38.
  const uint8_t tiny[] = {'F', 'O', 'N', 'T', 0, 0, 0, 30, 'X',  0,    0,    0,   0,
                          0,   0,   0,   0,   0, 0, 0, 0,  0,    0,    0,    0,   0,
                          0,   0,   0,   0,   0, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t noMagic[] = {'F', 'O', 'N', 'X', 0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t empty[] = {'F', 'O', 'N', 'T', 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t unnamed[sizeof(tiny)];
  std::memcpy(unnamed, tiny, sizeof(tiny));
  // Byte 8 is the first of the name, after 4 bytes of magic and 4 of length, so the name becomes
  // empty.
  unnamed[8] = 0;
  // A length too short to follow ends the library instead of walking in place.
  uint8_t stuck[sizeof(tiny)];
  std::memcpy(stuck, tiny, sizeof(tiny));
  // Byte 7 is the low byte of the length, which becomes 0. The first entry still counts, so attach
  // succeeds with one font.
  stuck[7] = 0;
  const struct {
    const uint8_t* block;
    int result, count;
  } cases[] = {{nullptr, -1, 0}, {noMagic, -2, 0}, {empty, -3, 0},
               {unnamed, -4, 0}, {tiny, 0, 1},     {stuck, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // Starts with the built-in fonts attached, so a count of 0 afterwards shows that a refused
    // block also drops the fonts held before.
    GRCfontlibS library(kGrcBuiltinFonts);
    EXPECT_EQ(c.result, library.attach(c.block));
    EXPECT_EQ(c.count, library.count());
    if (c.result != 0) {
      EXPECT_EQ(nullptr, library.findByIndex(0, nullptr));
    }
  }
  GRCfontlibS library(tiny);
  EXPECT_NE(nullptr, library.findByName("x"));
}

TEST(Font, UnderlineRowsForEachDescent) {
  // The same as a third of the descent rounded up: 3 gives 1 row, 4 gives 2.
  const int expected[] = {0, 1, 1, 1, 2, 2};
  for (int descent = 0; descent <= 5; ++descent) {
    EXPECT_EQ(expected[descent], GRCfont::underlineRowsFor(descent)) << descent;
  }
}

TEST(Font, WidthsAndFitting) {
  const auto data = grctest::tinyFont();
  GRCfont font;
  EXPECT_EQ(0, font.charWidth('A'));
  font.setData(data.data());
  EXPECT_TRUE(font.isValid());
  EXPECT_EQ(5, font.charWidth('A'));
  EXPECT_EQ(0, font.charWidth('D'));
  EXPECT_EQ(0, font.charWidth(31));
  // textWidth adds the spacing after the last character too: 4 * (5 + 1) = 24. Taking one spacing
  // off leaves the 23 pixels the text covers.
  EXPECT_EQ(23, font.textWidth("ABAB", 1) - 1);
  EXPECT_EQ(0, font.textWidth(nullptr, 1));
  // The result is how many characters to keep, or -1 if the whole text fits. At limit 20 with
  // suffix "A", two characters take 12 + 5 = 17, three would take 23, so 2 is expected. Without a
  // suffix three take 17, the last spacing not counted. "AA" alone takes 11, over the limit of 10,
  // so nothing is kept.
  const struct {
    const char* text;
    int limit;
    const char* suffix;
    int expected;
  } cases[] = {
      {"ABAB", 20, "A", 2},     {"ABAB", 23, "A", -1},   {"ABAB", 40, "A", -1},
      {"ABAB", 17, nullptr, 3}, {"ABAB", 4, nullptr, 0}, {"ABAB", 10, "AA", 0},
      {"", 5, "A", -1},         {nullptr, 5, "A", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : "null") << " limit " << c.limit);
    EXPECT_EQ(c.expected, font.fitIndex(c.text, 1, c.limit, c.suffix));
  }
  // Without data every character is only its spacing.
  GRCfont empty;
  // Three characters take 3 * 3 less the last spacing, 6 pixels; four would take 9, over the limit
  // of 8.
  EXPECT_EQ(3, empty.fitIndex("ABCD", 3, 8, nullptr));
}

TEST(Font, FitTextShortensWithASuffix) {
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCfont font;
  font.setData(library.findByName("F9x5p"));
  // A result of 1 means the text was left as it was, 0 that it was changed. At width 2 not even
  // the suffix fits, and the text ends up empty.
  const struct {
    const char* text;
    int width;
    int result;
    const char* after;
  } cases[] = {{"Phonebook", 200, 1, "Phonebook"}, {"", 10, 1, ""}, {"Phonebook", 2, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QNTastr text(c.text);
    EXPECT_EQ(c.result, font.fitText(text, 1, c.width, "..."));
    EXPECT_STREQ(c.after, text.text());
  }
  // Too wide: it ends in the suffix and the whole is no wider than the width.
  const int full = font.textWidth("Phonebook", 1) - 1;
  // Starts where one letter and the suffix are sure to fit and stops one short of the full width,
  // so each width here forces a cut.
  for (int width = font.textWidth("P...", 1); width < full; ++width) {
    SCOPED_TRACE(width);
    QNTastr text("Phonebook");
    EXPECT_EQ(0, font.fitText(text, 1, width, "..."));
    const std::string shown = text.text();
    // Fatal because a text under three characters would make size() - 3 wrap round and substr
    // throw.
    ASSERT_GE(shown.size(), size_t(4));
    EXPECT_EQ("...", shown.substr(shown.size() - 3));
    EXPECT_LE(font.textWidth(shown.c_str(), 1) - 1, width);
  }
}

TEST(Font, CopiesShareTheDataWithACacheOfTheirOwn) {
  const auto data = grctest::tinyFont();
  GRCfont font;
  font.setData(data.data());
  GRCfont copy(font);
  EXPECT_EQ(font.data(), copy.data());
  // Height 5 times the widest glyph, 5.
  EXPECT_EQ(25, copy.cacheSize());
  GRCfont other;
  other.assign(&font);
  EXPECT_EQ(font.data(), other.data());
  other.assign(nullptr);
  EXPECT_EQ(nullptr, other.data());
  EXPECT_EQ(0, other.maxWidth());
}

TEST(Font, DrawCharBlitsTheCellAndMovesThePen) {
  const auto data = grctest::tinyFont();
  GRCfont font;
  font.setData(data.data());
  Cleared c(12, 7);
  GRCpoint pen(1, 1);
  int above = -1;
  int under = -1;
  // The pen moves by the glyph's width of 5, with no spacing added. The cell's 5 rows are reported
  // as 4 above the underline and 1 for it.
  EXPECT_EQ(0, font.drawChar('A', c.display, pen, 0, true, 1, 2, kGrcKeepPixel, &above, &under));
  EXPECT_EQ(GRCpoint(6, 1), pen);
  EXPECT_EQ(4, above);
  EXPECT_EQ(1, under);
  EXPECT_TRUE(showsPicture(c.display, "char-a-underlined",
                           "............ / .2###2...... / .#222#...... / .#####...... / "
                           ".#222#...... / .#####...... / ............"));
  EXPECT_EQ(R(1, 1, 5, 5), c.display.dirty().bounds());
  // With the background as key only the ink is copied; nothing for a code outside.
  EXPECT_EQ(0, font.drawChar('B', c.display, pen, 0, false, 3, 2, 2, nullptr, nullptr));
  // Code 31 has no glyph, so the pen stays at 11 where B left it. Both row counts are still set,
  // and they come from this call, as the one for B passed null for them.
  EXPECT_EQ(0, font.drawChar(31, c.display, pen, 0, false, 3, 2, 2, &above, &under));
  EXPECT_EQ(GRCpoint(11, 1), pen);
  EXPECT_EQ(5, above);
  EXPECT_EQ(0, under);
  EXPECT_TRUE(showsPicture(c.display, "char-b-keyed",
                           "............ / .2###23333.. / .#222#3...3. / .#####3333.. / "
                           ".#222#3...3. / .#####3333.. / ............"));
  // Each orientation moves the pen its own way.
  const struct {
    uint32_t code;
    GRCpoint after;
  } moves[] = {{2, {1, 3}}, {5, {1, 3}}, {3, {6, 8}}, {4, {6, -2}}, {9, {11, 3}}};
  // C is 5 wide: codes 2 and 5 move the pen left, 3 down, 4 up, and 9 right as code 0 does. The
  // pen is not held inside the display: 3 - 5 gives -2.
  for (const auto& m : moves) {
    Cleared d(20, 20);
    GRCpoint p(6, 3);
    font.drawChar('C', d.display, p, m.code, false, 1, 0, kGrcKeepPixel, nullptr, nullptr);
    EXPECT_EQ(m.after, p) << m.code;
  }
}

// A sheet per font: every code in rows of 16 cells, each pixel enlarged 3 times.
TEST(Font, SheetOfEveryBuiltInFont) {
  GRCfontlibS library(kGrcBuiltinFonts);
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.name);
    GRCfont font;
    font.setData(library.findByName(e.name));
    ASSERT_TRUE(font.isValid());
    if (e.fixed == 0) {
      EXPECT_LE(font.maxWidth(), e.widest);
    }
    // One pixel more than the widest glyph and than the height leaves a gap between cells.
    const int cellW = std::max<int>(font.maxWidth(), 1) + 1;
    const int cellH = font.height() + 1;
    GRCdisplay small(GRCpoint(16 * cellW, 6 * cellH));
    small.clear(0);
    for (int code = 32; code <= font.lastChar(); ++code) {
      // Code 65 is the 33rd after 32, so it goes to column 1 of row 2. Six rows of 16 hold just
      // the 96 codes up to 127.
      GRCpoint pen(((code - 32) % 16) * cellW, ((code - 32) / 16) * cellH);
      font.drawChar(code, small, pen, 0, false, 15, 3, kGrcKeepPixel, nullptr, nullptr);
    }
    GRCdisplay large(GRCpoint(small.width() * 3, small.height() * 3));
    for (int y = 0; y < small.height(); ++y) {
      for (int x = 0; x < small.width(); ++x) {
        large.fillRect(GRCpoint(x * 3, y * 3), 3, 3, small.getPixel(GRCpoint(x, y)));
      }
    }
    EXPECT_TRUE(qntest::keptAsPng(large, std::string("font-") + e.name));
  }
}

}  // namespace
