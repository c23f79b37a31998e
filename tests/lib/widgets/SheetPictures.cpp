/*
 * Paints a picture sheet as a list of pixels and packs such a list into an uncompressed BMP. The
 * pixels come top row first while the file wants the bottom row first, so the packing turns them
 * over. Both steps need the same size: the list must hold width x height values.
 */
#include "SheetPictures.h"

#include <algorithm>

namespace qntest {

namespace {

// The start of the cell run that holds i along a ruler with these marks.
int32_t cellStart(const std::vector<int32_t>& marks, int32_t i) {
  // The marks need no order, as the largest one not beyond i wins: with {21, 41}, 30 gives 21 and
  // 5 stays at 1.
  int32_t start = 1;
  for (const int32_t m : marks)
    if (m <= i) start = std::max(start, m);
  return start;
}

void putLe(Bytes& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint32_t> sheetPixels(const SheetSpec& spec) {
  std::vector<uint32_t> pixels(static_cast<size_t>(spec.width) * spec.height);
  for (int32_t y = 0; y < spec.height; ++y) {
    for (int32_t x = 0; x < spec.width; ++x) {
      uint32_t value = cellColour(cellStart(spec.columnMarks, x), cellStart(spec.rowMarks, y));
      if (y == 0 || x == 0) value = spec.marker;
      const auto& marks = y == 0 ? spec.columnMarks : spec.rowMarks;
      const int32_t along = y == 0 ? x : y;
      if ((y == 0 || x == 0) && std::find(marks.begin(), marks.end(), along) != marks.end())
        value = spec.mark;
      pixels[static_cast<size_t>(y) * spec.width + x] = value;
    }
  }
  return pixels;
}

Bytes bmp24(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
  // Rows in the file are padded to a multiple of four bytes: a width of 61 needs 183 and takes
  // 184.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * static_cast<uint32_t>(height);
  Bytes bytes = {'B', 'M'};
  putLe(bytes, 54 + dataSize, 4);
  putLe(bytes, 0, 4);
  putLe(bytes, 54, 4);
  putLe(bytes, 40, 4);
  putLe(bytes, static_cast<uint32_t>(width), 4);
  putLe(bytes, static_cast<uint32_t>(height), 4);
  putLe(bytes, 1, 2);
  putLe(bytes, 24, 2);
  putLe(bytes, 0, 4);
  putLe(bytes, dataSize, 4);
  putLe(bytes, 2835, 4);
  putLe(bytes, 2835, 4);
  putLe(bytes, 0, 4);
  putLe(bytes, 0, 4);
  for (int32_t y = height - 1; y >= 0; --y) {
    const size_t rowStart = bytes.size();
    // Low byte first, so the file gets blue, green, red, and byte 3 of the pixel is dropped.
    for (int32_t x = 0; x < width; ++x) putLe(bytes, pixels[static_cast<size_t>(y) * width + x], 3);
    bytes.resize(rowStart + rowBytes, 0);
  }
  return bytes;
}

}  // namespace qntest
