// The text grid: cell backgrounds and text colours for each cell state and grid state,
// the text's indent, texts cut with "..." to the cell, and the grid in the gallery.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCuiFonts.h"
#include "widgets/WICcGridText.h"
#include "widgets/WICkeyxlt.h"

namespace {

// The library is static because the font keeps using the data after this function returns; it is
// set up again on each call with the same table.
const uint8_t* fontData() {
  static GRCfontlibM library;
  library.setTable(grcUiFontTable());
  return library.findByName("F9x5m");
}

class TextGrid : public ::testing::Test {
 protected:
  // The count before each add gives the records the values 0 to 3. The display is cleared to shade
  // 1, which no cell state here uses as background or ink, so an untouched pixel can be told from
  // a painted one.
  void SetUp() override {
    font.setData(fontData());
    grid.setFont(font);
    for (const char* text : {"Studio A", "Studio B", "Outside broadcast van", "Desk"}) {
      WICcGridText::Rec record;
      record.value = static_cast<int32_t>(grid.items().count());
      record.text = text;
      grid.add(record);
    }
    display.clear(1);
  }
  // The columns of row y inside cell that hold ink of that colour.
  std::string inkRow(const GRCrect& cell, int32_t y, uint32_t ink) const {
    // The string starts at the cell's left edge, so an index found in it is an offset inside the
    // cell and not a display column.
    std::string row;
    for (int32_t x = cell.x; x < cell.right(); ++x)
      row += display.getPixel({x, y}) == ink ? '#' : '.';
    return row;
  }
  bool anyInk(const GRCrect& cell, uint32_t ink) const {
    for (int32_t y = cell.y; y < cell.bottom(); ++y)
      if (inkRow(cell, y, ink).find('#') != std::string::npos) return true;
    return false;
  }

  GRCfont font;
  WICcGridText grid;
  GRCdisplay display{GRCpoint(128, 32)};
};

TEST_F(TextGrid, AddAndClearSetTheLines) {
  EXPECT_EQ(4, grid.count());
  EXPECT_STREQ("Desk", grid.items().at(-1)->text.text());
  grid.clear();
  EXPECT_EQ(0, grid.count());
  EXPECT_EQ(0, grid.items().count());
}

// Bit 1 of the state marks the committed cell and bit 2 the selected one. The focus and editing
// shades 3 and 6 show only on cells with neither bit, and selected wins over committed: state 3
// looks like state 2.
TEST_F(TextGrid, CellColoursByStateAndGridState) {
  const struct {
    const char* name;
    bool focus;
    bool editing;
    int state;
    uint32_t background;
    uint32_t ink;
  } cases[] = {
      {"idle", false, false, 0, 0, 15},     {"focused", true, false, 0, 3, 15},
      {"editing", true, true, 0, 6, 15},    {"committed", false, false, 1, 12, 0},
      {"selected", false, false, 2, 15, 0}, {"committed-selected", true, true, 3, 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid for each case, so that focus and editing do not carry over from the one before.
    WICcGridText cells;
    cells.setFont(font);
    cells.keyTranslator = &WICxltList;
    cells.add({0, QNTastr("Desk")});
    if (c.focus) cells.setFocus(true);
    if (c.editing) {
      WICkeyMsg press(14);
      cells.onKey(press, false);
      ASSERT_TRUE(cells.isEditing());
    }
    display.clear(1);
    const GRCrect cell(4, 4, 40, 14);
    cells.drawCell(display, 0, cell, c.state);
    // Probed 38 pixels into a cell 40 wide, near the right edge, so that the background is read
    // and not the ink of "Desk".
    EXPECT_EQ(c.background, display.getPixel({cell.x + 38, cell.y + 7}));
    EXPECT_TRUE(anyInk(cell, c.ink));
    EXPECT_EQ(1u, display.getPixel({cell.x - 1, cell.y}));
    EXPECT_TRUE(widgettest::saveGallery(display, std::string("WICcGridText-cell-") + c.name));
  }
}

// An indent of 0 or more is the distance of the text from the cell's left edge, and -1 centres it:
// (60 - 19) / 2 gives column 20.
TEST_F(TextGrid, IndentPlacesTheText) {
  const GRCrect cell(0, 0, 60, 12);
  const struct {
    int32_t indent;
    int32_t firstInk;
  } cases[] = {{0, 0}, {7, 7}, {-1, (60 - 19) / 2}};  // "Desk": 4 x 5 pixels, 3 gaps of 1
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indent);
    grid.setIndent(c.indent);
    display.clear(1);
    grid.drawCell(display, 3, cell, 0);
    // Starts at the cell's width, so a cell without ink gives 60 and fails. The smallest offset
    // over the rows counts, because a letter need not reach its left edge in each row.
    int32_t first = cell.w;
    for (int32_t y = 0; y < 12; ++y) {
      const size_t at = inkRow(cell, y, 15).find('#');
      if (at != std::string::npos) first = std::min(first, static_cast<int32_t>(at));
    }
    EXPECT_NEAR(c.firstInk, first, 1);
  }
}

TEST_F(TextGrid, LongTextsEndInDotsInsideTheCell) {
  const GRCrect cell(0, 0, 50, 12);
  display.clear(1);
  grid.drawCell(display, 2, cell, 0);  // "Outside broadcast van" is 125 pixels wide
  // The row is read two pixels wider than the cell, so index 50 is the first column outside it,
  // where no text ink may appear.
  for (int32_t y = 0; y < 12; ++y)
    EXPECT_EQ('.', inkRow(GRCrect(0, 0, 52, 12), y, 15).substr(50)[0]) << y;
  QNTastr cut("Outside broadcast van");
  // fitText shortens the string in place and answers 0 when it had to cut and 1 when the text
  // fitted as it was.
  EXPECT_EQ(0, font.fitText(cut, 1, 50, "..."));
  EXPECT_EQ(std::string(cut.text()).substr(cut.length() - 3), "...");
  EXPECT_LE(font.textWidth(cut.text(), 1), 50);
  // A text that fits is shown whole.
  QNTastr whole("Desk");
  EXPECT_EQ(1, font.fitText(whole, 1, 50, "..."));
}

TEST_F(TextGrid, TheGridDrawsItsFrameAndVisibleCells) {
  grid.setGrid(2, 2);
  grid.setSpacing(2, 2, 4, 2);
  grid.setSize({124, 30});
  grid.setFrameStyle(2);
  // Items run down the columns, so in a grid of two rows item 1 lies below item 0 and item 2
  // starts the second column. The rectangles at the end of the test rely on this.
  grid.setSelection(1);
  grid.draw(display, {2, 1});
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcGridText-idle"));
  grid.keyTranslator = &WICxltList;
  grid.setFocus(true);
  WICkeyMsg press(14);
  grid.onKey(press, false);
  display.clear(1);
  grid.draw(display, {2, 1});
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcGridText-editing"));
  // Cell width (124 - 4 - 4) / 2 = 58, height (30 - 4 - 2) / 2 = 12; column major.
  const GRCrect second(2 + 2, 1 + 2 + 12 + 2, 58, 12);  // item 1: column 0, row 1
  EXPECT_EQ(15u, display.getPixel({second.x + 56, second.y + 6}));
  const GRCrect third(2 + 2 + 58 + 4, 1 + 2, 58, 12);  // item 2, idle look in editing grid
  EXPECT_EQ(6u, display.getPixel({third.x + 56, third.y + 6}));
}

}  // namespace
