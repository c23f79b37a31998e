/*
 * Recolours a picture in place by looking each pixel up in a table of sixteen greys.
 */
#include "html/server/GreyToRGB.h"

const uint32_t greyToRgbTable[16] = {0x000000, 0x101010, 0x202020, 0x303030, 0x404040, 0x505050,
                                     0x606060, 0x707070, 0x808080, 0x909090, 0xA0A0A0, 0xB0B0B0,
                                     0xC0C0C0, 0xD0D0D0, 0xE0E0E0, 0xFFFFFF};

int GreyToRGB::process(uint32_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr) return 0;
  uint32_t* row = pixels;
  // The stride counts pixels, not bytes, since row points to 32-bit values.
  for (int y = 0; y < height; ++y, row += stride) {
    // The mask keeps the index within 0 to 15: 0x25 reads entry 5, 0x505050.
    for (int x = 0; x < width; ++x) row[x] = greyToRgbTable[row[x] & 0xFu];
  }
  return 0;
}
