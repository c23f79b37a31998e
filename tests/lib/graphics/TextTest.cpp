// Text drawables: control codes, lines, alignment, transparent colours, the five
// orientations, measuring, wrapping, continuing, and text across the display's edges.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "TinyFont.h"
#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCtext.h"

namespace {

using grctest::Cleared;
using grctest::R;
using grctest::showsPicture;

// A text in the tiny font (5 x 5, descent 1) with pairs 1: (1, 0), 2: (2, 0), 3: (3, 0).
struct Tiny {
  // The font is handed a pointer into data, so a Tiny has to stay where it was built: the font in
  // a copy would still point into the original. Slots 0 and 1 both get ink 1, the other two their
  // own number.
  Tiny() {
    font.setData(data.data());
    text.setFont(&font, 0);
    for (int slot = 0; slot < 4; ++slot) text.setColors(uint32_t(slot == 0 ? 1 : slot), 0, slot);
  }
  // 5 header bytes and 5 rows for each code from 32 to 'C' (67): 5 + 36 * 5 = 185 bytes. Declared
  // before font and text, it is destroyed after them.
  std::array<uint8_t, 5 + (grctest::kTinyLast - 31)* 5> data = grctest::tinyFont();
  GRCfont font;
  GRCtext text;
};

// A tab starts a code, and neither it nor the characters of the code take up columns. "c-" goes
// back to the slot set before drawing, here 2. An unknown letter is skipped, and a slot number
// without a slot leaves the colour as it was. A text that ends in the middle of a code ends there.
TEST(Text, ControlCodesSwitchColoursAndEndTheLine) {
  const struct {
    const char* name;
    const char* text;
    int colourSlot;
    const char* picture;  // rows 0-4, columns 0-14
  } cases[] = {
      {"text-c0", "A\tc0B", 0,
       ".###.####...... / #...##...#..... / #########...... / #...##...#..... / .....####......"},
      {"text-c-", "A\tc3B\tc-C", 2,
       ".222.3333..2222 / 2...23...32.... / 222223333.2.... / 2...23...32.... / .....3333..2222"},
      {"text-unknown", "A\tzB\tc9C", 0,
       ".###.####..#### / #...##...##.... / #########.#.... / #...##...##.... / .....####..####"},
      {"text-nul", "AB\tc", 0,
       ".###.####...... / #...##...#..... / #########...... / #...##...#..... / .....####......"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tiny t;
    // Without gaps three glyphs of 5 columns fill the 15 columns of the picture exactly.
    t.text.setLetterSpacing(0);
    t.text.setColorSlot(c.colourSlot);
    t.text.setText(c.text);
    Cleared d(15, 12);
    d.display.drawAt(t.text, GRCpoint(0, 0));
    EXPECT_TRUE(showsPicture(d.display, c.name, c.picture));
  }
}

// The underline lies on row 4, the descent row, where B has ink in just four columns; the fifth
// comes from the underline. The gaps at columns 5 and 11, beside the codes that switch it on and
// off, stay background.
TEST(Text, UnderlineCodesAndTheGapsBetweenLetters) {
  Tiny t;
  t.text.setText("A\tu+B\tu-A");
  t.text.setColors(1, 2, 0);
  Cleared d(17, 5);
  d.display.drawAt(t.text, GRCpoint(0, 0));
  // A gap of one column after each glyph: background over the rows above the underline,
  // the foreground on the underline row while it is on.
  EXPECT_TRUE(showsPicture(d.display, "text-underline",
                           "2###22####222###2 / #222#2#222#2#222# / #####2####22##### / "
                           "#222#2#222#2#222# / 222222#####222222"));
}

// CR and LF each end a line, so the pair leaves an empty line between A and B: B starts at 1 + 2 *
// 6 = 13. Measuring agrees, with three lines of 6 rows.
TEST(Text, LineBreaksStartNewLines) {
  Tiny t;
  t.text.setText("A\r\nB");
  t.text.setLineSpacing(1);
  Cleared d(8, 20);
  d.display.drawAt(t.text, GRCpoint(1, 1));
  // Lines of 5 + 1 rows: B two line heights below A.
  EXPECT_EQ(1u, d.display.getPixel(GRCpoint(2, 1)));
  EXPECT_EQ(0u, d.display.getPixel(GRCpoint(1, 7)));
  EXPECT_EQ(1u, d.display.getPixel(GRCpoint(1, 13)));
  EXPECT_EQ(GRCpoint(12, 18), t.text.measure("AB\r\nB", false, nullptr, 0));
  // A code's LF ends the drawn line.
  Tiny u;
  // The LF stands where the font code expects its slot number and must still work as a break.
  // Without line spacing B starts at row 5, so (0, 6) is the left edge of its second row.
  u.text.setText("A\tf\nB");
  Cleared e(8, 12);
  e.display.drawAt(u.text, GRCpoint(0, 0));
  EXPECT_EQ(1u, e.display.getPixel(GRCpoint(0, 6)));
}

TEST(Text, CentredLineStartsHalfItsWidthLeftOfTheAnchor) {
  Tiny t;
  t.text.setText("AB");
  t.text.setAlign(1, 0);
  // The measured width includes the gap after B: 2 * (5 + 1) = 12. Alignment leaves that gap out.
  EXPECT_EQ(12, t.text.textWidth(nullptr, true));
  Cleared d(40, 8);
  d.display.drawAt(t.text, GRCpoint(20, 1));
  // 11 pixels wide for alignment: it starts 5 left of the anchor, and a centred line
  // ends without a gap.
  EXPECT_EQ(R(15, 1, 11, 5), d.display.dirty().bounds());
  EXPECT_EQ(1u, d.display.getPixel(GRCpoint(16, 1)));
  // Vertically centred, end aligned: above and left of the anchor.
  t.text.setAlign(2, 1);
  Cleared e(40, 8);
  e.display.drawAt(t.text, GRCpoint(20, 4));
  EXPECT_EQ(R(9, 2, 11, 5), e.display.dirty().bounds());
}

TEST(Text, TransparentBackgroundLeavesTheDisplay) {
  Tiny t;
  t.text.setColors(15, kGrcNoColour, 0);
  t.text.setText("AB");
  Cleared d(12, 5);
  // Cleared to a colour that the text doesn't use, so that background left alone can be told from
  // background painted 0. The gaps between the letters keep the 9 as well.
  d.display.clear(9);
  d.display.drawAt(t.text, GRCpoint(0, 0));
  EXPECT_TRUE(qntest::displayShows(d.display, 0, 0,
                                   "9###99####99 / #999#9#999#9 / #####9####99 / #999#9#999#9 / "
                                   "999999####99"));
}

// Values out of range are ignored one by one: orientations 1 and 6 leave the former one, and a bad
// vertical alignment doesn't stop the horizontal one from being set. The packed form holds the
// horizontal alignment in the low byte and the vertical one in the high byte. Slot 6 is past the
// last colour slot, and slot 5 keeps its 0 on 15.
TEST(Text, SettersKeepTheirRanges) {
  GRCtext text;
  text.setOrientation(1);
  EXPECT_EQ(0u, text.orientation());
  text.setOrientation(3);
  text.setOrientation(6);
  EXPECT_EQ(3u, text.orientation());
  text.setAlign(2, 3);
  EXPECT_EQ(2, text.horizontalAlign());
  EXPECT_EQ(0, text.verticalAlign());
  text.setAlign(uint16_t(0x0102));
  EXPECT_EQ(2, text.horizontalAlign());
  EXPECT_EQ(1, text.verticalAlign());
  text.setColors(3, 4, 6);
  EXPECT_EQ(0u, text.colours(5).foreground);
  EXPECT_EQ(15u, text.colours(5).background);
  text.setColorSlot(7);
  EXPECT_EQ(0, text.colourSlot());
  text.setLetterSpacing(4);
  text.setUnderline(true);
  text.resetStyle();
  EXPECT_EQ(1, text.letterSpacing());
  EXPECT_FALSE(text.underline());
  EXPECT_EQ(0u, text.orientation());
  EXPECT_EQ(0, text.horizontalAlign());
  // Selecting a slot without a valid font changes nothing.
  EXPECT_EQ(nullptr, text.selectFont(2));
  EXPECT_EQ(0, text.fontSlot());
  // The anchor is placed inside the box to suit the alignment: centred gives x = 10 + 31 / 2 = 25,
  // bottom gives y = 20 + 9 = 29.
  text.place(GRCpoint(10, 20), GRCpoint(31, 9), 1, 2);
  EXPECT_EQ(GRCpoint(25, 29), text.position());
}

// Loading by name needs a library first and ignores case. A failed load, whether for an unknown
// name or for a slot out of range, returns 0 and leaves the font already in slot 0. The pointers
// are equal because the font refers to the library's data and doesn't copy it.
TEST(Text, FontsLoadedByNameFromALibrary) {
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCtextf text;
  EXPECT_EQ(0, text.setFont("Fnt9", 0));
  text.setLibrary(&library);
  EXPECT_EQ(1, text.setFont("fnt9", 0));
  const uint8_t* fnt9 = text.ownFont(0).data();
  EXPECT_EQ(library.findByName("Fnt9"), fnt9);
  EXPECT_EQ(0, text.setFont("Fnt10", 0));
  EXPECT_EQ(0, text.setFont("", 0));
  EXPECT_EQ(0, text.setFont("Fnt6", 6));
  EXPECT_EQ(fnt9, text.ownFont(0).data());
  EXPECT_EQ(1, text.setFontByIndex(13, 1));
  EXPECT_EQ(library.findByName("Fnt6"), text.ownFont(1).data());
  EXPECT_EQ(0, text.setFontByIndex(19, 1));
  // Loading into a slot doesn't select it; selectFont does that and returns the slot's font.
  EXPECT_EQ(&text.ownFont(1), text.selectFont(1));
  EXPECT_EQ(1, text.fontSlot());
}

TEST(Text, MeasureCountsTheLineAfterAFinalBreak) {
  Tiny t;
  int last = -1;
  EXPECT_EQ(GRCpoint(12, 5), t.text.measure("AB", false, &last, 0));
  EXPECT_EQ(1, last);
  EXPECT_EQ(GRCpoint(12, 10), t.text.measure("AB\n", false, nullptr, 0));
  // With true, measuring stops at the first break, so the wider second line doesn't count. The
  // last argument limits the number of characters, with 0 for no limit.
  EXPECT_EQ(GRCpoint(12, 5), t.text.measure("AB\nAAA", true, nullptr, 0));
  EXPECT_EQ(GRCpoint(6, 5), t.text.measure("AB", false, nullptr, 1));
  // The gap after each glyph is the one in force when it is reached: 5 + 1 for A and 5 + 3 for B
  // make 14. last receives the gap behind the final glyph, 3, as the code after B comes too late
  // for it.
  EXPECT_EQ(GRCpoint(14, 5), t.text.measure("A\ts3B\ts9", false, &last, 0));
  EXPECT_EQ(3, last);
  t.text.setLetterSpacing(0);
  // With a letter spacing of 0 the final break adds no line, unlike the 10 rows measured above.
  EXPECT_EQ(GRCpoint(10, 5), t.text.measure("AB\n", false, nullptr, 0));
  EXPECT_EQ(GRCpoint(0, 0), t.text.measure("", false, &last, 0));
  EXPECT_EQ(0, last);
  GRCtext empty;
  EXPECT_EQ(GRCpoint(0, 0), empty.measure("AB", false, nullptr, 0));
}

TEST(Text, WordWrapBreaksAtTheLastBlankThatFits) {
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCtextf text;
  text.setLibrary(&library);
  text.setFont("Fnt9", 0);
  // Exactly the width of two words, so the first two cases test the limit from both sides: a piece
  // as wide as the limit fits, one pixel less breaks it.
  const int width = text.textWidth("one two", true);
  const struct {
    const char* before;
    int width;
    const char* after;
  } cases[] = {
      {"one two three", width, "one two\rthree"},
      {"one two three", width - 1, "one\rtwo\rthree"},
      {"one two three", 1000, "one two three"},
      {"wordthatistoolong x", 10, "wordthatistoolong\rx"},
      {"one\ntwo three", width, "one\ntwo\rthree"},
      // The next line starts after the LF that ended the piece.
      {"one two\nthree", 20, "one\rtwo\nthree"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::string s = c.before;
    // Wrapping works in place by overwriting a blank with CR, so the length never changes and the
    // buffer must be writable. A word wider than the limit is not split but runs on to the next
    // blank.
    text.wordWrap(c.width, s.data());
    EXPECT_EQ(c.after, s);
    // Turns the CRs back into blanks and leaves each LF, so a text can be wrapped again to another
    // width.
    GRCtext::unwrap(s.data());
    std::string expected = c.after;
    for (char& ch : expected) {
      if (ch == '\r') ch = ' ';
    }
    EXPECT_EQ(expected, s);
  }
}

TEST(Text, ContinueAfterChainsTexts) {
  Tiny t;
  t.text.setText("A\tc1\tu+");
  Cleared d(20, 6);
  d.display.drawAt(t.text, GRCpoint(2, 0));
  EXPECT_EQ(GRCpoint(6, 0), t.text.advance());
  // drawAt doesn't move the text's own position, so x is set to the place where it was drawn
  // before continueAfter adds the advance: 2 + 6 = 8. The advance is then used up, and the colour
  // slot and underline in force at the end of A carry over to the next text.
  t.text.x = 2;
  t.text.continueAfter();
  EXPECT_EQ(GRCpoint(8, 0), t.text.position());
  EXPECT_EQ(GRCpoint(0, 0), t.text.advance());
  EXPECT_EQ(1, t.text.colourSlot());
  EXPECT_TRUE(t.text.underline());
  t.text.setText("B");
  d.display.draw(t.text);
  EXPECT_EQ(1u, d.display.getPixel(GRCpoint(8, 0)));
  // Column 12 is B's fifth, blank in the glyph's last row, so this ink can only be the underline.
  EXPECT_EQ(1u, d.display.getPixel(GRCpoint(12, 4)));
}

TEST(Text, NothingWithoutAValidFont) {
  GRCtext text;
  text.setText("AB");
  Cleared d;
  d.display.draw(text);
  EXPECT_TRUE(d.display.dirty().isEmpty());
  Tiny t;
  t.text.setText("");
  t.text.draw(d.display, GRCpoint(0, 0));
  EXPECT_TRUE(d.display.dirty().isEmpty());
  EXPECT_EQ(GRCpoint(0, 0), t.text.advance());
}

// The anchor (10, 10) is a corner pixel of the text in each orientation: it runs right for 0, left
// for 2 and 5, down for 3 and up for 4. Twelve pixels leftwards or upwards from 10 end at -1.
// Orientation 2 records this cut to the display, 4 and 5 record it uncut.
TEST(Text, FiveOrientations) {
  const struct {
    uint32_t code;
    GRCrect recorded;
  } cases[] = {{0, R(10, 10, 12, 5)},
               {2, R(0, 10, 11, 5)},
               {3, R(6, 10, 5, 12)},
               {4, R(10, -1, 5, 12)},
               {5, R(-1, 6, 12, 5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The gap after the last letter is filled too (start alignment).
    Tiny t;
    t.text.setText("AB");
    t.text.setOrientation(c.code);
    t.text.setUnderline(true);
    t.text.setColors(15, 4, 0);
    Cleared d(24, 24);
    d.display.drawAt(t.text, GRCpoint(10, 10));
    EXPECT_EQ(c.recorded, d.display.dirty().bounds());
    EXPECT_TRUE(qntest::keptAsPng(d.display, "text-orientation-" + std::to_string(c.code)));
  }
}

// The display draws into the middle of a larger buffer, with 32 guard words before and after its
// 96 pixels. A glyph written above the first row or below the last one changes a guard word.
TEST(Text, GlyphsAcrossEveryEdgeStayInsideTheDisplay) {
  constexpr size_t kGuard = 32;
  constexpr uint32_t kGuardWord = 0xDEADBEEF;
  std::vector<uint32_t> store(kGuard + 12 * 8 + kGuard, kGuardWord);
  GRCdisplay small(GRCpoint(12, 8), store.data() + kGuard);
  GRCfontlibS library(kGrcBuiltinFonts);
  GRCtextf text;
  text.setLibrary(&library);
  text.setFont("F13x7pArial", 0);
  text.setFont("Fnt11", 1);
  // Switches font, underline and letter spacing within the line, so that glyphs of different sizes
  // and gaps of different widths meet the edges.
  text.setText("Wg\tf1Q_\tu+y\ts3|");
  text.setUnderline(true);
  text.setLetterSpacing(2);
  for (uint32_t code : {0u, 2u, 3u, 4u, 5u}) {
    text.setOrientation(code);
    for (int h = 0; h < 3; ++h) {
      text.setAlign(h, h);
      // The positions lie far outside, across each edge, inside, and on the first column or row
      // beyond the 12 x 8 display. With 3 alignments and 5 orientations that makes 960 drawings.
      for (int x : {-30, -9, -3, 0, 5, 10, 12, 20}) {
        for (int y : {-30, -9, -3, 0, 4, 7, 8, 20}) {
          small.clear(1);
          small.drawAt(text, GRCpoint(x, y));
          // One index checks both guards, the front one upwards and the rear one from its end.
          for (size_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(kGuardWord, store[i]) << code << " at " << x << "," << y;
            ASSERT_EQ(kGuardWord, store[store.size() - 1 - i]) << code << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
