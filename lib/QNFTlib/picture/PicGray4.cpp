/*
 * Overwrites each pixel in place with its grey level; pixels between width and stride stay as they
 * are.
 */
#include "QNFTlib/picture/PicGray4.h"

#include <cstddef>

int PicGray4::process(uint32_t* pixels, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      row[x] = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 51;
    }
  }
  return 0;
}
