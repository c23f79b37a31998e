/*
 * Keeps size, data, depth and colour map in one bitmap member, which draw paints at the given
 * origin.
 */
#include "widgets/WICcBitmap.h"

void WICcBitmap::setBitmap(const GRCpoint& size, const uint8_t* data, int32_t bitsPerPixel,
                           const uint32_t* colourMap) {
  bitmap_.set(size, data, bitsPerPixel);
  bitmap_.colourMap = colourMap;
}

void WICcBitmap::draw(GRCdisplay& display, const GRCpoint& origin) {
  display.drawAt(bitmap_, origin);
}
