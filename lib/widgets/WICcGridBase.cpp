/*
 * Turns a flat list into pages of cells and, in the sized variant, cells into pixel rectangles.
 * Painting runs from draw through drawCell to drawItem, with the flags for the saved and selected
 * items passed along. The cell size is cached by computeCells and depends on control size, grid
 * and spacing, so spacing is best set before the size or the grid.
 */
#include "widgets/WICcGridBase.h"

#include <algorithm>

void WICcGridBase::setGrid(int32_t newColumns, int32_t newRows) {
  columns_ = std::max(newColumns, 0);
  rows_ = std::max(newRows, 0);
  // Multiplied in 64 bits, because two large 32-bit counts can overflow; the page is then capped
  // at INT32_MAX.
  const int64_t cells = int64_t{columns_} * rows_;
  const auto page = static_cast<int32_t>(std::min<int64_t>(cells, INT32_MAX));
  // Leaving the page shows a new one that starts with the last cell of the old one.
  setVisibleLines(page, std::max(page - 1, 1));
}

void WICcGridBase::draw(GRCdisplay& display, const GRCpoint& origin) {
  // Also protects the divisions and remainders below from a zero divisor.
  if (columns_ == 0 || rows_ == 0) return;
  for (int32_t i = 0; i < visibleLines() && top() + i < count(); ++i) {
    const int32_t item = top() + i;
    // With 3 columns and 4 rows, i = 5 lands in column 1, row 1 when filling down, and in column
    // 2, row 1 when filling across.
    const int32_t column = columnMajor ? i / rows_ : i % columns_;
    const int32_t row = columnMajor ? i % rows_ : i / columns_;
    int flags = 0;
    if (item == savedSelection()) flags |= kSavedCell;
    if (item == selection()) flags |= kSelectedCell;
    drawCell(display, origin, item, column, row, flags);
  }
}

void WICcGridSizedBase::setSize(const GRCpoint& size) {
  WICctrlBase::setSize(size);
  computeCells();
}

void WICcGridSizedBase::setGrid(int32_t newColumns, int32_t newRows) {
  WICcGridBase::setGrid(newColumns, newRows);
  computeCells();
}

void WICcGridSizedBase::setSpacing(int32_t vertical, int32_t horizontal, int32_t columnGap,
                                   int32_t rowGap) {
  vMargin_ = std::max(vertical, 0);
  hMargin_ = std::max(horizontal, 0);
  columnGap_ = std::max(columnGap, 0);
  rowGap_ = std::max(rowGap, 0);
}

void WICcGridSizedBase::computeCells() {
  if (columns() == 0 || rows() == 0) {
    cellWidth_ = cellHeight_ = 0;
    return;
  }
  // Width 200, margins of 2, gaps of 4 and 3 columns give (200 - 4 - 8) / 3 = 62; the 2 pixels
  // left over stay unused at the right.
  const int64_t w =
      (int64_t{width} - 2 * int64_t{hMargin_} - (columns() - 1) * int64_t{columnGap_}) / columns();
  const int64_t h =
      (int64_t{height} - 2 * int64_t{vMargin_} - (rows() - 1) * int64_t{rowGap_}) / rows();
  // Margins and gaps larger than the control give a negative result, which becomes an empty cell.
  cellWidth_ = static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX));
  cellHeight_ = static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX));
}

void WICcGridSizedBase::drawCell(GRCdisplay& display, const GRCpoint& origin, int32_t item,
                                 int32_t column, int32_t row, int flags) {
  const GRCpoint position = origin + GRCpoint(hMargin_ + column * (cellWidth_ + columnGap_),
                                              vMargin_ + row * (cellHeight_ + rowGap_));
  drawItem(display, item, GRCrect(position, GRCpoint(cellWidth_, cellHeight_)), flags);
}
