// A sheet of equal pictures in one picture: cells in columns and rows, found from two
// rulers drawn into the sheet itself (its top row and its left column), one of which is
// the current view that a picture drawable shows. The sheet never owns or copies
// pixels: its view points into the picture its user owns, which must outlive it.
//
// Layout of a sheet: pixel row 0 and pixel column 0 are rulers. The top-left pixel is the
// marker colour; along each ruler every pixel that differs from it starts a new cell
// column (row) at its own position. The first cell starts at (1, 1), the last ones end
// at the sheet's edges; cells are numbered row by row. At most 19 x 19 cells.
#pragma once

#include <cstdint>

#include "QNFTlib/picture/QNTpicCbase.h"

class QNTmultipic {
 public:
  static constexpr int32_t kMaxCells = 19;

  QNTmultipic() = default;
  QNTmultipic(const QNTmultipic&) = delete;
  QNTmultipic& operator=(const QNTmultipic&) = delete;

  // Forgets the picture, the cells and the sequence; the view stays as it is.
  void reset();
  // Cuts picture into cells, comparing ruler pixels exactly or loosely (their blue, green
  // and red bytes differ by more than 100 in sum); on success cell (0, 0) is the view.
  // 0, kTooManyColumns, kTooManyRows, kNoPicture (none, or without pixels) or
  // kBadParameter when the first cell is empty.
  int load(const QNTpicCbase* picture, bool exact);
  // Makes a cell the view: 0, kNoPicture, or kBadParameter for no such cell (view kept)
  // or an empty cell (view emptied).
  int select(int32_t column, int32_t row);
  // Cell number n, counted row by row; kBadParameter also while there are no columns.
  int select(int32_t n);
  // With b of 0 or more whether (a, b) is a cell, else whether a is a cell number.
  bool isValid(int32_t a, int32_t b) const;
  // 0 outside the sheet.
  int32_t columnWidth(int32_t c) const;
  int32_t rowHeight(int32_t r) const;
  // Steps through cell numbers that the caller owns, ended by a negative entry, and
  // starts again at the first at the end: kBadParameter without a sequence or for an
  // empty one, else as select.
  int startSequence(const int32_t* cells);
  int nextInSequence();

  int32_t columnCount() const { return columns_; }
  int32_t rowCount() const { return rows_; }
  int32_t columnStart(int32_t c) const { return c >= 0 && c <= kMaxCells ? columnStarts_[c] : 0; }
  int32_t rowStart(int32_t r) const { return r >= 0 && r <= kMaxCells ? rowStarts_[r] : 0; }
  uint32_t markerColour() const { return marker_; }
  int32_t sequencePosition() const { return position_; }

  // The current cell; empty before the first successful selection.
  QNTpicCbase view;

 private:
  bool hasPixels() const { return source_ != nullptr && !source_->isEmpty(); }
  bool differs(uint32_t pixel, bool exact) const;
  // Scans one ruler of length pixels, step apart, into starts and count; false when it
  // holds too many marks (count then tells how far the scan got).
  bool scanRuler(const uint32_t* first, int32_t length, int32_t step, bool exact, int32_t* starts,
                 int32_t& count) const;

  const QNTpicCbase* source_ = nullptr;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t columnStarts_[kMaxCells + 1] = {};
  int32_t rowStarts_[kMaxCells + 1] = {};
  uint32_t marker_ = 0;
  const int32_t* sequence_ = nullptr;
  int32_t position_ = 0;
};
