// Selectors and text lists as drawn: plain, with arrows and highlight, while editing,
// with items cut to the line, the empty text, and the lists that cannot show a line.
// Each state is kept in the widget gallery.
#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCfont.h"
#include "lib/widgets/Gallery.h"
#include "lib/widgets/ListProbes.h"
#include "support/DisplayPicture.h"
#include "widgets/WICcMultiText1.h"

namespace {

using namespace listtest;

// The frames are shaded from the palette's values 0 to 5, so that the text and the
// highlight can be told from them.
constexpr uint32_t kIdleText = 9;
constexpr uint32_t kFocusedText = 12;
constexpr uint32_t kEditingText = 15;
constexpr uint32_t kHighlight = 7;

// The pixels of one value inside a rectangle: their bounding box and number.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
  int width() const { return pixels > 0 ? right - left + 1 : 0; }
  int centreX2() const { return left + right; }
};

Ink inkOf(const GRCdisplay& display, uint32_t value, const GRCrect& area) {
  Ink ink;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (!display.inside(x, y) || display.pixels()[y * display.width() + x] != value) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.pixels;
    }
  }
  return ink;
}

// A control in the look the setup pages give their selectors, on a cleared display.
struct Drawn {
  Drawn(int lines, int w, int h) : display(GRCpoint(w + 8, h + 8)) {
    font.setData(kGrcFontTah08p);
    list.setFont(&font);
    list.setTextColours(kIdleText, kFocusedText, kEditingText);
    WICpalette palette;
    palette.setRamp(0, 5);
    list.setPalette(palette);
    list.setFrameShades(5, 9, 13);
    list.keyTranslator = &kAllCodes;
    list.setVisibleLines(lines);
    list.setSize({w, h});
  }
  void paint() {
    display.clear(0);
    list.draw(display, {4, 4});
  }
  // The line box of line i on the page.
  GRCrect line(int i) const {
    return {4 + list.horizontalMargin(), 4 + list.verticalMargin() + i * list.linePixels(),
            list.width - 2 * list.horizontalMargin(), list.linePixels()};
  }
  GRCfont font;
  WICcMultiText1 list;
  GRCdisplay display;
};

TEST(SelectorDraw, TheLooksDefaults) {
  WICcMultiText1 list;
  EXPECT_EQ(0, list.lineHeight());
  EXPECT_EQ(2, list.horizontalMargin());
  EXPECT_EQ(2, list.verticalMargin());
  EXPECT_EQ(1, list.letterSpacing());
  EXPECT_EQ(-1, list.textInset());
  EXPECT_EQ(kGrcNoColour, list.highlightColour());
  EXPECT_EQ(0u, list.textColour(2));
  EXPECT_EQ(0, list.frameShade(0));
  EXPECT_EQ(0, list.frameShade(1));
  EXPECT_EQ(7u, list.palette().get(7));
}

TEST(SelectorDraw, IdleFocusedAndEditingSelectors) {
  const struct {
    const char* name;
    bool arrows;
    bool highlight;
    int state;
    uint32_t text;
    bool decorated;
  } cases[] = {
      {"selector-idle", true, true, 0, kIdleText, false},
      {"selector-focused", true, true, 1, kFocusedText, false},
      {"selector-editing", false, false, 2, kEditingText, false},
      {"selector-editing-arrows-highlight", true, true, 2, kEditingText, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(1, 120, 17);
    d.list.setItemList({"Auto", "Manual"});
    if (c.arrows) d.list.setArrows("< ", " >");
    if (c.highlight) d.list.setHighlightColour(kHighlight);
    if (c.state >= 1) d.list.setFocus(true);
    if (c.state == 2) press(d.list, {kKnobPress});
    ASSERT_EQ(c.state, d.list.state());
    d.paint();
    EXPECT_TRUE(widgettest::saveGallery(d.display, c.name));
    const GRCrect line = d.line(0);
    EXPECT_EQ(13, line.h);
    const Ink text = inkOf(d.display, c.text, line);
    ASSERT_GT(text.pixels, 0);
    // Centred in the line both ways.
    EXPECT_NEAR(2 * line.x + line.w - 1, text.centreX2(), 3);
    EXPECT_GE(text.top, line.y);
    EXPECT_LE(text.bottom, line.y + line.h - 1);
    const int plain = d.font.textWidth("Auto", 1);
    const int arrowed = d.font.textWidth("< Auto >", 1);
    if (c.decorated) {
      EXPECT_GT(text.width(), plain + 4);
      EXPECT_LE(text.width(), arrowed);
      EXPECT_GT(inkOf(d.display, kHighlight, line).pixels, line.w * 5);
    } else {
      EXPECT_LE(text.width(), plain);
      EXPECT_EQ(0, inkOf(d.display, kHighlight, line).pixels);
    }
    // The frame's shade follows the state: its outline is the base shade less 4.
    EXPECT_EQ(d.list.palette().get(d.list.frameShade(c.state) - 4), d.display.getPixel({4, 4 + 8}));
  }
}

TEST(SelectorDraw, ALongItemIsCutWithDots) {
  Drawn d(1, 70, 17);
  const char* const longText = "Automatic with fallback to the second line";
  d.list.setItemList({longText});
  d.list.setFocus(true);
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "selector-long-cut"));
  QNTastr expected(longText);
  EXPECT_EQ(0, d.font.fitText(expected, 1, d.line(0).w, "..."));
  ASSERT_TRUE(QNTastrc(expected).endsWith("..."));
  const GRCrect line = d.line(0);
  const Ink text = inkOf(d.display, kFocusedText, line);
  EXPECT_GE(text.left, line.x);
  EXPECT_LE(text.right, line.x + line.w - 1);
  EXPECT_LE(text.width(), d.font.textWidth(expected.text(), 1));
  EXPECT_GE(text.width(), d.font.textWidth(expected.text(), 1) - 4);
  // Nothing of the text beyond the line.
  EXPECT_EQ(0, inkOf(d.display, kFocusedText, {line.x + line.w, 0, 20, 30}).pixels);
}

TEST(SelectorDraw, AListMarksTheSavedAndTheSelectedLine) {
  Drawn d(4, 100, 56);
  d.list.setItemList({"Anna", "Bert", "Carl", "Dora", "Emil", "Fred"});
  d.list.setArrows(">", "<");
  d.list.setHighlightColour(kHighlight);
  d.list.setTextInset(3);
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-idle"));
  // Idle: the selected line carries the highlight already.
  EXPECT_GT(inkOf(d.display, kHighlight, d.line(0)).pixels, 0);
  d.list.setFocus(true);
  d.list.setSelection(1);
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-focused"));
  EXPECT_GT(inkOf(d.display, kHighlight, d.line(1)).pixels, 0);
  EXPECT_EQ(0, inkOf(d.display, kHighlight, d.line(0)).pixels);
  press(d.list, {kKnobPress});
  d.paint();
  const Ink before = inkOf(d.display, kEditingText, d.line(1));
  press(d.list, {kKnobForward});
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-editing"));
  const Ink saved = inkOf(d.display, kEditingText, d.line(1));
  const Ink selected = inkOf(d.display, kEditingText, d.line(2));
  const Ink plain = inkOf(d.display, kEditingText, d.line(3));
  // Line 1 keeps its arrows, line 2 takes the highlight; left-aligned after the inset.
  EXPECT_EQ(before.width(), saved.width());
  EXPECT_GT(saved.width(), d.font.textWidth("Bert", 1));
  EXPECT_EQ(0, inkOf(d.display, kHighlight, d.line(1)).pixels);
  EXPECT_GT(inkOf(d.display, kHighlight, d.line(2)).pixels, 0);
  EXPECT_EQ(0, inkOf(d.display, kHighlight, d.line(3)).pixels);
  EXPECT_LE(selected.width(), d.font.textWidth("Carl", 1));
  EXPECT_GE(plain.left, d.line(3).x + 3);
  EXPECT_LE(plain.left, d.line(3).x + 5);
  // Without arrows and highlight, an editing list shows plain lines.
  d.list.setArrows(nullptr, "");
  d.list.setHighlightColour(kGrcNoColour);
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-editing-plain"));
  EXPECT_EQ(0, inkOf(d.display, kHighlight, {0, 0, 108, 64}).pixels);
  EXPECT_LE(inkOf(d.display, kEditingText, d.line(1)).width(), d.font.textWidth("Bert", 1));
}

TEST(SelectorDraw, AnEmptyListShowsItsEmptyText) {
  Drawn d(3, 100, 45);
  d.list.emptyText = "No entries";
  d.list.setFocus(true);
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-empty"));
  const Ink text = inkOf(d.display, kFocusedText, {0, 0, 108, 53});
  ASSERT_GT(text.pixels, 0);
  EXPECT_NEAR(2 * 4 + 100 - 1, text.centreX2(), 3);
  EXPECT_GE(text.top, 4 + 2);
  EXPECT_LE(text.bottom, 4 + 2 + 13);
  // A list with lines does not show it.
  d.list.setItemList({"I"});
  d.paint();
  EXPECT_LT(inkOf(d.display, kFocusedText, {0, 0, 108, 53}).width(), 4);
}

TEST(SelectorDraw, ListsThatCannotShowALineDrawNothing) {
  // Lower than one line of the font, with as many lines as the font allows.
  Drawn low(0, 80, 10);
  low.list.setItemList({"Anna", "Bert"});
  low.paint();
  EXPECT_EQ(0, low.list.visibleLines());
  EXPECT_EQ(0, inkOf(low.display, 0, {0, 0, 88, 18}).pixels - 88 * 18);
  // Without a font and with as many lines as the font allows: no line until filled again.
  WICcMultiText1 bare;
  bare.setVisibleLines(0);
  bare.setSize({80, 30});
  bare.setItemList({"Anna"});
  bare.setVisibleLines(-1);
  EXPECT_EQ(0, bare.count());
  bare.setFocus(true);
  GRCdisplay display(GRCpoint(90, 40));
  display.clear(0);
  bare.draw(display, {2, 2});
  bare.setText("Some text to wrap");
  bare.draw(display, {2, 2});
  EXPECT_EQ(0, bare.lineHeight());
  // One line laid out, but nothing to show in it: no text and no highlight.
  WICcMultiText1 noFont;
  noFont.keyTranslator = &kAllCodes;
  noFont.setSize({80, 17});
  noFont.setItemList({"Anna"});
  noFont.setHighlightColour(0x55);  // a value the frame never has
  noFont.setFocus(true);
  press(noFont, {kKnobPress});
  ASSERT_EQ(1, noFont.visibleLines());
  ASSERT_TRUE(noFont.isEditing());
  display.clear(0);
  noFont.draw(display, {0, 0});
  EXPECT_EQ(0, inkOf(display, 0x55, {0, 0, 90, 40}).pixels);
  noFont.setFontData(kGrcFontTah08p);
  noFont.draw(display, {0, 0});
  EXPECT_GT(inkOf(display, 0x55, {0, 0, 90, 40}).pixels, 0);
}

TEST(SelectorDraw, SetTextWrapsWithTheListsFont) {
  Drawn d(0, 80, 60);
  d.list.setText("The unit restarts its network interfaces now");
  EXPECT_GT(d.list.itemCount(), 1);
  for (int i = 0; i < d.list.itemCount(); ++i) {
    EXPECT_LE(d.font.textWidth(d.list.item(i)->text.text(), 1) - 1, d.list.innerWidth());
    EXPECT_EQ(i, d.list.item(i)->value);
  }
  d.paint();
  EXPECT_TRUE(widgettest::saveGallery(d.display, "list-wrapped-text"));
}

// A hand-made font of 5 rows (descent 1), 3 pixels wide, codes 32 to 'B': "<", ">" and
// "B" have ink, every other glyph is blank.
std::array<uint8_t, 5 + ('B' - 31) * 5> arrowFont() {
  std::array<uint8_t, 5 + ('B' - 31) * 5> data{};
  data = {5, 1, 3, 1, 'B'};
  const struct {
    char code;
    uint8_t rows[5];
  } glyphs[] = {
      {'<', {0x20, 0x40, 0x80, 0x40, 0x20}},  // ..# / .#. / #.. / .#. / ..#
      {'>', {0x80, 0x40, 0x20, 0x40, 0x80}},  // #.. / .#. / ..# / .#. / #..
      {'B', {0xC0, 0xA0, 0xC0, 0xA0, 0xC0}},  // ##. / #.# / ##. / #.# / ##.
  };
  for (const auto& g : glyphs) {
    for (int r = 0; r < 5; ++r) data[5 + (g.code - 32) * 5 + r] = g.rows[r];
  }
  return data;
}

// A selector of the hand-made font, drawn without a frame: the item between its arrows
// over a rounded highlight, as the pixels must come out.
TEST(SelectorDraw, TheEditingSelectorPixelByPixel) {
  const auto data = arrowFont();
  GRCfont font;
  font.setData(data.data());
  ASSERT_TRUE(font.isValid());
  WICpalette clear;
  for (int i = 0; i < WICpalette::kEntries; ++i) clear.set(i, kGrcNoColour);
  WICcMultiText1 list;
  list.setPalette(clear);
  list.setFont(&font);
  list.setTextColours(1, 1, 1);
  list.setHighlightColour(3);
  list.setArrows("<", ">");
  list.keyTranslator = &kAllCodes;
  list.setSize({19, 9});
  list.setItemList({"B"});
  list.setFocus(true);
  press(list, {kKnobPress});
  GRCdisplay display(GRCpoint(19, 9));
  display.clear(0);
  list.draw(display, {0, 0});
  EXPECT_TRUE(widgettest::saveGallery(display, "selector-tiny-editing"));
  // The line box is (2, 2) 15 x 5; "<B>" is 11 pixels wide, centred on column 9.
  EXPECT_TRUE(qntest::displayShows(display, 0, 0,
                                   "................... / "
                                   "................... / "
                                   "...333#3##33#333... / "
                                   "..333#33#3#33#333.. / "
                                   "..33#333##3333#33.. / "
                                   "..333#33#3#33#333.. / "
                                   "...333#3##33#333... / "
                                   "................... / "
                                   "...................",
                                   1));
  // Focused only: the plain item, no highlight.
  press(list, {kKnobPress});
  display.clear(0);
  list.draw(display, {0, 0});
  EXPECT_TRUE(qntest::displayShows(display, 0, 0,
                                   "................... / "
                                   "................... / "
                                   "........##......... / "
                                   "........#.#........ / "
                                   "........##......... / "
                                   "........#.#........ / "
                                   "........##......... / "
                                   "................... / "
                                   "...................",
                                   1));
}

}  // namespace
