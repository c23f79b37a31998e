/*
 * Unpacks pixel data from memory straight into the display's pixel array. The set calls store the
 * pointer without copying, so the data must outlive the last draw. Each pixel is assembled,
 * mapped, tested for transparency and then written.
 */
#include "widgets/GRCbitmap.h"

#include "graphics/GRCdisplay.h"

void GRCbitmap::set(const GRCpoint& size, const uint8_t* pixelData, int32_t bits) {
  width = size.x;
  height = size.y;
  data = pixelData;
  bitsPerPixel = bits;
}

void GRCbitmap::set(const Descriptor& d) {
  set(GRCpoint(d.width, d.height), d.data, d.bitsPerPixel);
  transparent = d.transparent;
}

void GRCbitmap::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (data == nullptr || origin.x < 0 || origin.y < 0 || width <= 0 || height <= 0 ||
      bitsPerPixel < 1 || bitsPerPixel > 32 || int64_t{origin.x} + width > display.width() ||
      int64_t{origin.y} + height > display.height()) {
    return;
  }
  const int64_t bits = bitsPerPixel;
  const int64_t bytesPerPixel = bits <= 8 ? 0 : (bits + 7) / 8;
  // Up to 8 bits, pixels are packed and the row is rounded up to a byte: 10 pixels of 3 bits take
  // (30 + 7) / 8 = 4 bytes. Deeper pixels take whole bytes, so 12 bits use 2.
  const int64_t rowBytes = bytesPerPixel == 0 ? (width * bits + 7) / 8 : width * bytesPerPixel;
  uint32_t* pixels = display.pixels();
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* in = data + row * rowBytes;
    for (int64_t column = 0; column < width; ++column) {
      uint32_t value = 0;
      if (bytesPerPixel == 0) {
        // Packed from the most significant bit down.
        for (int64_t b = 0; b < bits; ++b) {
          const int64_t bit = column * bits + b;
          value = value << 1 | ((in[bit >> 3] >> (7 - (bit & 7))) & 1);
        }
      } else {
        for (int64_t b = 0; b < bytesPerPixel; ++b)
          value = value << 8 | in[column * bytesPerPixel + b];
      }
      if (colourMap != nullptr) value = colourMap[value];
      // Compared after the map, so with a map this is a mapped colour, not an index.
      if (value == transparent) continue;
      pixels[(origin.y + row) * display.width() + origin.x + column] = value;
    }
  }
  display.record(origin.x, origin.y, width, height);
}
