/*
 * Recolours a picture in place in two steps: the subclass first derives the tables from the
 * unchanged pixels, then each pixel's three channels are looked up.
 */
#include "QNFTlib/picture/QNTpicprocColmap.h"

#include <cstddef>

#include "QNFTlib/picture/QNTpicCbase.h"

int QNTpicprocColmap::process(uint32_t* pixels, int width, int height, int stride) {
  uint8_t table[kTableSize] = {};
  const QNTpicCbase picture(pixels, width, height, stride);
  const int result = buildTable(picture, table);
  if (result != 0) return result;
  const uint8_t* red = table;
  const uint8_t* green = table + 256;
  const uint8_t* blue = table + 512;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      // The top byte is not carried over, so it becomes 0.
      row[x] = (static_cast<uint32_t>(red[(p >> 16) & 0xFF]) << 16) |
               (static_cast<uint32_t>(green[(p >> 8) & 0xFF]) << 8) | blue[p & 0xFF];
    }
  }
  return 0;
}
