/*
 * Cuts a picture into a grid of cells using its first pixel row and first pixel column as rulers.
 * load takes the top left pixel as the marker colour, finds the cell borders along both rulers and
 * selects the first cell. select points view at a cell inside the sheet's pixels, and the sequence
 * calls step through a list of cell numbers by way of select.
 */
#include "widgets/QNTmultipic.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "QNFTlib/picture/QNTpicErrors.h"

void QNTmultipic::reset() {
  source_ = nullptr;
  columns_ = 0;
  rows_ = 0;
  sequence_ = nullptr;
  position_ = 0;
}

// The tolerant test adds up the differences of the three low bytes and ignores the top one: 33 in
// each gives 99 and still matches, 34 gives 102 and differs.
bool QNTmultipic::differs(uint32_t pixel, bool exact) const {
  if (exact) return pixel != marker_;
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8)
    sum += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                    static_cast<int>((marker_ >> shift) & 0xFF));
  return sum > 100;
}

// A pixel unlike the marker starts a new cell; the first cell starts at 1, behind the other ruler.
// Length 10 with marks at 4 and 7 gives starts 1, 4, 7, 10 and count 3. The closing entry lets a
// cell's size be the difference of two neighbours, so starts needs one more element than there are
// cells.
bool QNTmultipic::scanRuler(const uint32_t* first, int32_t length, int32_t step, bool exact,
                            int32_t* starts, int32_t& count) const {
  starts[0] = 1;
  int32_t marks = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (!differs(first[static_cast<int64_t>(i) * step], exact)) continue;
    count = ++marks;
    if (marks >= kMaxCells) return false;
    starts[marks] = i;
  }
  count = marks + 1;
  starts[marks + 1] = length;
  return true;
}

int QNTmultipic::load(const QNTpicCbase* picture, bool exact) {
  columns_ = 0;
  rows_ = 0;
  source_ = picture;
  if (!hasPixels()) return QNNpicError::kNoPicture;
  std::fill(std::begin(columnStarts_), std::end(columnStarts_), 0);
  std::fill(std::begin(rowStarts_), std::end(rowStarts_), 0);
  const uint32_t* pixels = source_->pixels();
  marker_ = pixels[0];
  if (!scanRuler(pixels, source_->width(), 1, exact, columnStarts_, columns_))
    return QNNpicError::kTooManyColumns;
  // A step of one stride walks down the first column.
  if (!scanRuler(pixels, source_->height(), source_->stride(), exact, rowStarts_, rows_))
    return QNNpicError::kTooManyRows;
  return select(0, 0);
}

int QNTmultipic::select(int32_t column, int32_t row) {
  if (!hasPixels()) return QNNpicError::kNoPicture;
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
    return QNNpicError::kBadParameter;
  const int32_t w = columnStarts_[column + 1] - columnStarts_[column];
  const int32_t h = rowStarts_[row + 1] - rowStarts_[row];
  // A mark at 1 makes the first cell empty; such a cell is refused and view is cleared.
  if (w > 0 && h > 0) {
    const int32_t stride = source_->stride();
    view.set(
        source_->pixels() + columnStarts_[column] + static_cast<int64_t>(stride) * rowStarts_[row],
        w, h, std::max(w, stride));
    return 0;
  }
  view.set(nullptr, 0, 0, 0);
  return QNNpicError::kBadParameter;
}

int QNTmultipic::select(int32_t n) {
  if (!hasPixels()) return QNNpicError::kNoPicture;
  // A sheet without columns has no cell numbers (and nothing to divide by).
  if (columns_ < 1) return QNNpicError::kBadParameter;
  // Cells are numbered row by row: with 3 columns, 7 is column 1, row 2. A negative n yields a
  // negative column or row, which select refuses.
  return select(n % columns_, n / columns_);
}

bool QNTmultipic::isValid(int32_t a, int32_t b) const {
  if (a < 0) return false;
  if (b >= 0) return a < columns_ && b < rows_;
  // A negative b means that a is a cell number; the product is taken in 64 bits so that it cannot
  // overflow.
  return int64_t{a} < int64_t{columns_} * rows_;
}

int32_t QNTmultipic::columnWidth(int32_t c) const {
  return c >= 0 && c < columns_ ? columnStarts_[c + 1] - columnStarts_[c] : 0;
}

int32_t QNTmultipic::rowHeight(int32_t r) const {
  return r >= 0 && r < rows_ ? rowStarts_[r + 1] - rowStarts_[r] : 0;
}

int QNTmultipic::startSequence(const int32_t* cells) {
  // The list is not copied and must end with a negative number, where nextInSequence wraps to the
  // start: 4, 5, -1 shows 4, 5, 4 and so on.
  sequence_ = cells;
  if (sequence_ == nullptr) {
    position_ = -1;
    return QNNpicError::kBadParameter;
  }
  position_ = 0;
  if (!hasPixels()) return QNNpicError::kNoPicture;
  return select(sequence_[0]);
}

int QNTmultipic::nextInSequence() {
  // An empty sequence has no next entry to step to.
  if (sequence_ == nullptr || sequence_[0] < 0) return QNNpicError::kBadParameter;
  ++position_;
  if (sequence_[position_] < 0) position_ = 0;
  if (!hasPixels()) return QNNpicError::kNoPicture;
  return select(sequence_[position_]);
}
