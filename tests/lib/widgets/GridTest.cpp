// Grids: the page and step of setGrid, the cell size with margins and gaps, the column
// and row order of the cells, a page with fewer items than cells, and paging by steps.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCboxF.h"
#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "lib/widgets/ListProbes.h"
#include "widgets/WICcGridBase.h"

namespace {

using namespace listtest;

// Records the cells it is asked to paint.
class CellProbe : public WICcGridBase {
 public:
  void drawCell(GRCdisplay& /*display*/, const GRCpoint& origin, int32_t item, int32_t column,
                int32_t row, int flags) override {
    cells.emplace_back(item, column, row, flags);
    lastOrigin = origin;
  }
  std::vector<std::tuple<int, int, int, int>> cells;
  GRCpoint lastOrigin;
};

// Paints each item as a box: shade 4, the selection 15, the saved item 9.
class Boxes : public WICcGridSizedBase {
 public:
  void drawItem(GRCdisplay& display, int32_t item, const GRCrect& cell, int flags) override {
    rects.emplace_back(item, cell);
    uint32_t shade = 4;
    if ((flags & kSavedCell) != 0) shade = 9;
    if ((flags & kSelectedCell) != 0) shade = 15;
    GRCboxF box(cell.position(), cell.size(), shade);
    display.draw(box);
  }
  std::vector<std::pair<int, GRCrect>> rects;
};

TEST(Grid, SetGridGivesThePageAndTheStep) {
  const struct {
    int columns, rows;
    int gotColumns, gotRows, visible, step;
  } cases[] = {
      {2, 3, 2, 3, 6, 5}, {1, 1, 1, 1, 1, 1}, {-1, 3, 0, 3, 0, 1},
      {4, 0, 4, 0, 0, 1}, {3, 1, 3, 1, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    CellProbe grid;
    grid.setCount(20);
    grid.setFocus(true);
    grid.setSelection(7);
    grid.setGrid(c.columns, c.rows);
    EXPECT_EQ(c.gotColumns, grid.columns());
    EXPECT_EQ(c.gotRows, grid.rows());
    EXPECT_EQ(c.visible, grid.visibleLines());
    EXPECT_EQ(c.step, grid.scrollStep());
    EXPECT_EQ(0, grid.selection());
    GRCdisplay display(GRCpoint(10, 10));
    grid.draw(display, {0, 0});
    EXPECT_EQ(static_cast<size_t>(c.visible), grid.cells.size());
  }
}

TEST(Grid, TheDefaults) {
  Boxes grid;
  EXPECT_EQ(0, grid.columns());
  EXPECT_EQ(0, grid.rows());
  EXPECT_TRUE(grid.columnMajor);
  EXPECT_EQ(0, grid.cellWidth());
  EXPECT_EQ(0, grid.cellHeight());
  EXPECT_EQ(0, grid.selectMode());
}

TEST(Grid, TheCellSizeWithMarginsAndGaps) {
  const struct {
    int w, h, vMargin, hMargin, columnGap, rowGap, columns, rows;
    int cellW, cellH;
  } cases[] = {
      {100, 60, 0, 2, 4, 0, 3, 2, 29, 30},   // (100 - 4 - 8) / 3: the last pixel stays empty
      {100, 60, 3, 0, 0, 2, 1, 4, 100, 12},  // (60 - 6 - 6) / 4
      {10, 10, 0, 8, 0, 0, 2, 1, 0, 10},     // negative widths become 0
      {100, 60, 0, 0, 0, 0, 0, 2, 0, 0},     // no columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    ChangeCounter parent;
    Boxes grid;
    grid.parent = &parent;
    grid.setSpacing(c.vMargin, c.hMargin, c.columnGap, c.rowGap);
    grid.setSize({c.w, c.h});
    EXPECT_EQ(1, parent.changes);
    grid.setGrid(c.columns, c.rows);
    EXPECT_EQ(c.cellW, grid.cellWidth());
    EXPECT_EQ(c.cellH, grid.cellHeight());
    // Set in the other order the result is the same.
    Boxes other;
    other.setGrid(c.columns, c.rows);
    other.setSpacing(c.vMargin, c.hMargin, c.columnGap, c.rowGap);
    EXPECT_EQ(0, other.cellWidth());  // spacing alone computes nothing
    other.setSize({c.w, c.h});
    EXPECT_EQ(c.cellW, other.cellWidth());
    EXPECT_EQ(c.cellH, other.cellHeight());
  }
  Boxes negative;
  negative.setSpacing(-1, -2, -3, -4);
  negative.setSize({50, 50});
  negative.setGrid(2, 2);
  EXPECT_EQ(25, negative.cellWidth());
  EXPECT_EQ(25, negative.cellHeight());
}

TEST(Grid, ColumnAndRowOrder) {
  CellProbe grid;
  grid.setCount(20);
  grid.setGrid(2, 3);
  grid.setFocus(true);
  GRCdisplay display(GRCpoint(10, 10));
  grid.draw(display, {3, 4});
  ASSERT_EQ(6u, grid.cells.size());
  EXPECT_EQ(std::make_tuple(4, 1, 1, 0), grid.cells[4]);  // column major, 3 rows
  EXPECT_EQ(std::make_tuple(2, 0, 2, 0), grid.cells[2]);
  EXPECT_EQ(std::make_tuple(0, 0, 0, 3), grid.cells[0]);  // the selection and the saved item
  EXPECT_EQ(GRCpoint(3, 4), grid.lastOrigin);
  grid.cells.clear();
  grid.columnMajor = false;
  grid.draw(display, {0, 0});
  EXPECT_EQ(std::make_tuple(4, 0, 2, 0), grid.cells[4]);  // row major, 2 columns
  EXPECT_EQ(std::make_tuple(1, 1, 0, 0), grid.cells[1]);
}

TEST(Grid, FewerItemsThanCells) {
  Boxes grid;
  grid.setSpacing(1, 1, 2, 2);
  grid.setSize({40, 30});
  grid.setGrid(3, 2);
  grid.setCount(4);
  GRCdisplay display(GRCpoint(40, 30));
  display.clear(0);
  grid.draw(display, {0, 0});
  ASSERT_EQ(4u, grid.rects.size());
  // Cells of (40 - 2 - 4) / 3 = 11 by (30 - 2 - 2) / 2 = 13.
  EXPECT_EQ(GRCrect(1, 1, 11, 13), grid.rects[0].second);
  EXPECT_EQ(GRCrect(1, 16, 11, 13), grid.rects[1].second);
  EXPECT_EQ(GRCrect(14, 1, 11, 13), grid.rects[2].second);
  EXPECT_EQ(GRCrect(14, 16, 11, 13), grid.rects[3].second);
  // The cells without items stay as the background left them.
  EXPECT_EQ(0u, display.getPixel({30, 5}));
  EXPECT_EQ(0u, display.getPixel({30, 20}));
  EXPECT_EQ(0u, display.getPixel({39, 29}));  // the remainder at the right and bottom
  EXPECT_TRUE(widgettest::saveGallery(display, "grid-partial"));
}

TEST(Grid, TheStepPastTheLastCellShowsTheNextPage) {
  RecordingAgent agent;
  Boxes grid;
  grid.keyTranslator = &kAllCodes;
  grid.agent = &agent;
  grid.setSpacing(2, 2, 3, 3);
  grid.setSize({80, 40});
  grid.setGrid(3, 2);
  grid.setCount(20);
  grid.setFocus(true);
  grid.setSelection(5);
  press(grid, {kKnobPress, kKnobForward});
  EXPECT_EQ(6, grid.selection());
  EXPECT_EQ(5, grid.top());  // the new page starts with the last cell of the old one
  EXPECT_EQ((std::vector<Report>{{5, 5, 0}, {5, 6, 0}}), agent.reports);
  GRCdisplay display(GRCpoint(80, 40));
  display.clear(0);
  grid.draw(display, {0, 0});
  ASSERT_EQ(6u, grid.rects.size());
  EXPECT_EQ(5, grid.rects[0].first);
  EXPECT_EQ(10, grid.rects[5].first);
  EXPECT_TRUE(widgettest::saveGallery(display, "grid-editing"));
  // The saved item is marked whatever the state.
  press(grid, {kKnobBack, kKnobPress});
  grid.setSelection(6);
  grid.rects.clear();
  display.clear(0);
  grid.draw(display, {0, 0});
  EXPECT_EQ(15u, display.getPixel({grid.rects[1].second.x + 1, grid.rects[1].second.y + 1}));
  EXPECT_EQ(9u, display.getPixel({grid.rects[0].second.x + 1, grid.rects[0].second.y + 1}));
  EXPECT_TRUE(widgettest::saveGallery(display, "grid-focused"));
  grid.columnMajor = false;
  grid.setFocus(false);
  display.clear(0);
  grid.draw(display, {0, 0});
  EXPECT_TRUE(widgettest::saveGallery(display, "grid-idle-row-major"));
}

}  // namespace
