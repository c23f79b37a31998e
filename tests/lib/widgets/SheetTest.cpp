// Picture sheets cut into cells by their rulers: sheets come as BMP files made here and
// read by the bitmap-only decoder, or as pixels set by hand where a BMP cannot carry
// them (the fourth byte).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "SheetPictures.h"
#include "widgets/QNTmultipic.h"

namespace {

using qntest::cellColour;
using qntest::SheetSpec;

// Loads the sheet's BMP into picture with the bitmap-only decoder.
void loadBmp(QNTpicture& picture, const SheetSpec& spec) {
  const qntest::Bytes bytes = qntest::sheetBmp(spec);
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(0, picture.loadMemory(bytes.data(), static_cast<int>(bytes.size()),
                                  QNTpicDec::Readers::kBmpOnly));
  ASSERT_EQ(spec.width, picture.width());
}

// Byte 3 is masked off so that the result compares with cellColour. An empty view gives a value
// with byte 3 set, which no masked pixel can equal.
uint32_t firstPixel(const QNTmultipic& sheet) {
  return sheet.view.isEmpty() ? 0xFFFFFFFF : sheet.view.pixels()[0] & 0xFFFFFF;
}

// Marks at 21 and 41 end one column and begin the next, and the picture's right edge at 61 ends
// the last, so the columns start at 1, 21 and 41. With no row marks, a single row runs from y = 1
// to the bottom edge at 31.
TEST(Sheet, ThreeColumnsOfTwentyFromTwoMarks) {
  QNTpicture picture;
  loadBmp(picture, {61, 31, {21, 41}, {}});
  QNTmultipic sheet;
  ASSERT_EQ(0, sheet.load(&picture, true));
  EXPECT_EQ(3, sheet.columnCount());
  EXPECT_EQ(1, sheet.rowCount());
  for (int32_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(1 + 20 * c, sheet.columnStart(c));
    EXPECT_EQ(20, sheet.columnWidth(c));
  }
  // An index one past the last column or row gives size 0, not an error code.
  EXPECT_EQ(0, sheet.columnWidth(3));
  EXPECT_EQ(30, sheet.rowHeight(0));
  EXPECT_EQ(0, sheet.rowHeight(1));
  // Cell (0, 0) is the view: 20 x 30 pixels from (1, 1), rows a picture's row apart.
  EXPECT_EQ(20, sheet.view.width());
  EXPECT_EQ(30, sheet.view.height());
  EXPECT_EQ(61, sheet.view.stride());
  EXPECT_EQ(picture.pixels() + 1 + 61, sheet.view.pixels());
  ASSERT_EQ(0, sheet.select(2, 0));
  EXPECT_EQ(cellColour(41, 1), firstPixel(sheet));
  // The last pixel of the 20 x 30 cell, column 19 of its row 29. Rows step by the picture's width
  // of 61, not by the cell's, and the whole cell has one colour.
  EXPECT_EQ(cellColour(41, 1), sheet.view.pixels()[19 + 29 * 61] & 0xFFFFFF);
}

// The first column starts at 1 and so does the one the mark opens, which leaves the first with
// width 0. The load reports that, yet the three columns stay counted and the later ones can be
// selected.
TEST(Sheet, AMarkAtOneLeavesTheFirstCellEmpty) {
  QNTpicture picture;
  loadBmp(picture, {30, 10, {1, 15}, {}});
  QNTmultipic sheet;
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.load(&picture, true));
  EXPECT_TRUE(sheet.view.isEmpty());
  EXPECT_EQ(3, sheet.columnCount());
  EXPECT_EQ(0, sheet.select(1, 0));  // the others are cells
}

// A ruler with n marks beyond the first cell's start makes n + 1 cells, so 18 marks reach the
// limit of 19 and the 19th mark exceeds it.
TEST(Sheet, NineteenColumnsAtMostAndNineteenRows) {
  std::vector<int32_t> marks;
  for (int32_t i = 1; i <= 19; ++i) marks.push_back(3 * i + 1);
  {
    QNTpicture picture;
    loadBmp(picture, {70, 8, std::vector<int32_t>(marks.begin(), marks.begin() + 18), {}});
    QNTmultipic sheet;
    EXPECT_EQ(0, sheet.load(&picture, true));
    EXPECT_EQ(19, sheet.columnCount());
    // The 18th mark is at 3 x 18 + 1 = 55, and the last column runs from there to the edge.
    EXPECT_EQ(70 - 55, sheet.columnWidth(18));
  }
  {
    QNTpicture picture;
    loadBmp(picture, {70, 8, marks, {}});
    QNTmultipic sheet;
    EXPECT_EQ(QNNpicError::kTooManyColumns, sheet.load(&picture, true));
    EXPECT_EQ(19, sheet.columnCount());
    // The columns fail first, so no rows are counted, and without rows not even cell (0, 0) can be
    // selected.
    EXPECT_EQ(0, sheet.rowCount());
    EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(0, 0));
  }
  {
    QNTpicture picture;
    loadBmp(picture, {8, 70, {4}, marks});
    QNTmultipic sheet;
    EXPECT_EQ(QNNpicError::kTooManyRows, sheet.load(&picture, true));
    // The columns were already complete when the rows ran over, so their count of 2 stands beside
    // the full 19 rows.
    EXPECT_EQ(2, sheet.columnCount());
    EXPECT_EQ(19, sheet.rowCount());
  }
}

// Loose mode: a ruler pixel starts a cell when its blue, green and red bytes differ from
// the marker's by more than 100 in sum; byte 3 never counts. Exact mode: any difference.
TEST(Sheet, LooseAndExactRulerComparison) {
  struct Case {
    uint32_t pixel;
    bool startsLoose;
    bool startsExact;
  };
  const uint32_t marker = 0x808080;
  const Case cases[] = {
      {0xA8A8A8, true, true},     // +40 in each: 120
      {0x585858, true, true},     // -40 in each
      {0x80E480, false, true},    // +100 in green alone: exactly 100
      {0x80E580, true, true},     // +101
      {0x22808080, false, true},  // byte 3 only
      {0x808080, false, false},   // the marker itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    QNTpicture picture;
    uint32_t* pixels = picture.create(20, 5);
    ASSERT_NE(nullptr, pixels);
    // The inside gets a colour far from the marker, then row 0 and column 0 are painted over as
    // plain rulers. The single pixel at x = 10 is thus the only one that could start a second
    // column.
    for (int i = 0; i < 100; ++i) pixels[i] = 0x101010;
    for (int x = 0; x < 20; ++x) pixels[x] = marker;
    for (int y = 0; y < 5; ++y) pixels[y * 20] = marker;
    pixels[10] = c.pixel;
    QNTmultipic sheet;
    ASSERT_EQ(0, sheet.load(&picture, false));
    EXPECT_EQ(c.startsLoose ? 2 : 1, sheet.columnCount());
    // The same sheet is loaded again in exact mode, so the count must come from this load and not
    // add to the loose one.
    ASSERT_EQ(0, sheet.load(&picture, true));
    EXPECT_EQ(c.startsExact ? 2 : 1, sheet.columnCount());
    EXPECT_EQ(marker, sheet.markerColour());
  }
}

class SheetGrid : public ::testing::Test {
 protected:
  // 3 columns from x = 1, 11, 21 and 4 rows from y = 1, 6, 11, 16.
  void SetUp() override {
    // Gives 12 cells of 10 x 5 pixels, numbered 0 to 11.
    loadBmp(picture, {31, 21, {11, 21}, {6, 11, 16}});
    ASSERT_EQ(0, sheet.load(&picture, true));
  }
  uint32_t shown() const { return firstPixel(sheet); }

  // Declared before the sheet and so destroyed after it, as the sheet goes on using the picture it
  // was loaded from.
  QNTpicture picture;
  QNTmultipic sheet;
};

// A number splits into row and column by the column count: 7 = 2 x 3 + 1. The first number out of
// range is 12, and a refused selection must leave the view on the cell shown before.
TEST_F(SheetGrid, CellNumbersCountRowByRow) {
  ASSERT_EQ(0, sheet.select(7));
  EXPECT_EQ(cellColour(11, 11), shown());  // column 1 of row 2
  EXPECT_EQ(10, sheet.view.width());
  EXPECT_EQ(5, sheet.view.height());
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(12));
  EXPECT_EQ(cellColour(11, 11), shown());  // the view stays
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(-1));
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(3, 0));
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(0, 4));
}

TEST_F(SheetGrid, ASequenceRepeatsFromItsStart) {
  // The -1 ends the list and is no cell. Starting shows the first entry at once, so the second
  // step onwards already wraps back to cell 2 and position 0.
  const int32_t cells[] = {2, 0, -1};
  ASSERT_EQ(0, sheet.startSequence(cells));
  EXPECT_EQ(cellColour(21, 1), shown());
  ASSERT_EQ(0, sheet.nextInSequence());
  EXPECT_EQ(cellColour(1, 1), shown());
  ASSERT_EQ(0, sheet.nextInSequence());
  EXPECT_EQ(cellColour(21, 1), shown());
  EXPECT_EQ(0, sheet.sequencePosition());
}

// Stepping fails before any start, after a null list and after a list that holds nothing but its
// end mark. Position -1 stands for no running sequence.
TEST_F(SheetGrid, SequencesWithoutEntries) {
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.nextInSequence());
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.startSequence(nullptr));
  EXPECT_EQ(-1, sheet.sequencePosition());
  const int32_t none[] = {-1};
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.startSequence(none));
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.nextInSequence());
}

TEST(Sheet, IsValidByCellAndByNumber) {
  QNTpicture picture;
  loadBmp(picture, {31, 11, {11, 21}, {6}});
  QNTmultipic sheet;
  ASSERT_EQ(0, sheet.load(&picture, true));
  // With b = -1, a is a cell number, and the 3 x 2 cells allow 0 to 5. Otherwise a is the column
  // and b the row, so (2, 1) is the last cell and (3, 0) lies outside.
  const struct {
    int32_t a, b;
    bool valid;
  } cases[] = {{5, -1, true}, {6, -1, false}, {-1, 0, false}, {-1, -1, false},
               {2, 1, true},  {3, 0, false},  {0, 2, false},  {0, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(c.valid, sheet.isValid(c.a, c.b)) << c.a << ", " << c.b;
}

TEST_F(SheetGrid, APictureThatLostItsPixels) {
  const int32_t cells[] = {1, -1};
  // Takes the pixels away after a good load. The cells asked for below are within the grid, so the
  // missing picture is what each call must report.
  picture.assign(nullptr);
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.select(0, 0));
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.select(1));
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.startSequence(cells));
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.nextInSequence());
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.load(&picture, true));
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.load(nullptr, true));
}

// Cell numbers are divided by the column count, which no load has set here.
TEST(Sheet, SelectionByNumberWithoutColumns) {
  QNTmultipic fresh;
  EXPECT_EQ(QNNpicError::kNoPicture, fresh.select(4));
  EXPECT_TRUE(fresh.view.isEmpty());

  QNTpicture picture;  // empty at the load, given pixels afterwards
  QNTmultipic sheet;
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.load(&picture, true));
  loadBmp(picture, {31, 11, {11, 21}, {}});
  EXPECT_EQ(0, sheet.columnCount());
  // The picture has pixels by now, so the error is no longer kNoPicture: the sheet still has no
  // columns, as only its own load counts them.
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(4));
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.select(0));
  const int32_t cells[] = {0, 1, -1};
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.startSequence(cells));
  EXPECT_EQ(QNNpicError::kBadParameter, sheet.nextInSequence());
  EXPECT_FALSE(sheet.isValid(0, -1));
}

TEST_F(SheetGrid, ResetForgetsThePictureButKeepsTheView) {
  ASSERT_EQ(0, sheet.select(1, 1));
  // The view points straight into the picture's pixels, which the fixture keeps alive, so the
  // address can still be compared after the reset.
  const uint32_t* before = sheet.view.pixels();
  sheet.reset();
  EXPECT_EQ(0, sheet.columnCount());
  EXPECT_EQ(0, sheet.rowCount());
  EXPECT_EQ(before, sheet.view.pixels());
  EXPECT_EQ(QNNpicError::kNoPicture, sheet.select(0, 0));
}

}  // namespace
