// Grids: the lines of a list shown as the cells of a fixed matrix, one page at a time,
// filled column by column (down first) or row by row. WICcGridBase maps the items shown
// to cells; WICcGridSizedBase adds margins and gaps and turns a cell into a rectangle,
// so that a subclass only paints one item into one rectangle. Selection, editing,
// reports and keys are those of the list core; the grid paints no background.
#pragma once

#include <cstdint>

#include "widgets/WICcMultilineBase.h"

class WICcGridBase : public WICcMultilineBase {
 public:
  // Flags of the cell hooks: unlike the text lists the saved line is marked whatever the
  // state.
  static constexpr int kSavedCell = 1;
  static constexpr int kSelectedCell = 2;

  WICcGridBase() = default;
  ~WICcGridBase() override = default;

  // The cells of the page from the top item, in the fill order.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Negative values become 0. The page is columns x rows, the scroll step one cell
  // less (at least 1); selects item 0 and leaves the editing state.
  virtual void setGrid(int32_t newColumns, int32_t newRows);
  virtual void drawCell(GRCdisplay& display, const GRCpoint& origin, int32_t item, int32_t column,
                        int32_t row, int flags) = 0;

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }

  // True fills column by column, false row by row; set by the owner.
  bool columnMajor = true;

 private:
  int32_t columns_ = 0;
  int32_t rows_ = 0;
};

class WICcGridSizedBase : public WICcGridBase {
 public:
  WICcGridSizedBase() = default;
  ~WICcGridSizedBase() override = default;

  // Stores the size, reports code 0 and computes the cell size again.
  void setSize(const GRCpoint& size) override;
  void setGrid(int32_t newColumns, int32_t newRows) override;
  // The cell's rectangle, handed to drawItem.
  void drawCell(GRCdisplay& display, const GRCpoint& origin, int32_t item, int32_t column,
                int32_t row, int flags) override;
  virtual void drawItem(GRCdisplay& display, int32_t item, const GRCrect& cell, int flags) = 0;

  // Negative values become 0. The cell size follows at the next size or grid change.
  void setSpacing(int32_t vertical, int32_t horizontal, int32_t columnGap, int32_t rowGap);
  int32_t cellWidth() const { return cellWidth_; }
  int32_t cellHeight() const { return cellHeight_; }

 private:
  void computeCells();

  int32_t vMargin_ = 0;
  int32_t hMargin_ = 0;
  int32_t columnGap_ = 0;
  int32_t rowGap_ = 0;
  int32_t cellWidth_ = 0;
  int32_t cellHeight_ = 0;
};
