// Picture sheets for the sheet and picture-control tests: 24-bit BMP files written here
// byte by byte, with rulers in row 0 and column 0 and every cell filled with a colour of
// its own, so that a view tells which cell it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qntest {

using Bytes = std::vector<uint8_t>;

struct SheetSpec {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int32_t> columnMarks;  // x of the marks in row 0
  std::vector<int32_t> rowMarks;     // y of the marks in column 0
  uint32_t marker = 0x000000;
  uint32_t mark = 0xFF0000;
};

// The colour of the cell that starts at (x, y).
inline uint32_t cellColour(int32_t x, int32_t y) {
  return 0x010000u * static_cast<uint32_t>(x) + 0x0100u * static_cast<uint32_t>(y) + 0x40u;
}

// The sheet's pixels, row by row (0x00RRGGBB).
std::vector<uint32_t> sheetPixels(const SheetSpec& spec);

// A bottom-up 24-bit BMP file of width x height pixels.
Bytes bmp24(const std::vector<uint32_t>& pixels, int32_t width, int32_t height);

inline Bytes sheetBmp(const SheetSpec& spec) {
  return bmp24(sheetPixels(spec), spec.width, spec.height);
}

}  // namespace qntest
