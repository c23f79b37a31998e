/*
 * Checks and draws a BMP image that stays in the caller's memory. setImage keeps the pointer when
 * checkHeader accepts the header, and draw then reads sizes, colour table and rows directly from
 * that memory. Multi-byte fields are put together from single bytes, so neither alignment nor the
 * host's byte order matters.
 */
#include "widgets/GRCbmpshape.h"

#include <cstdio>

#include "graphics/GRCdisplay.h"

namespace {

constexpr int64_t kHeaderBytes = 54;

uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int32_t i32(const uint8_t* p) { return int32_t(u32(p)); }

// Colour table size in entries of 4 bytes: 256 for 8 bits, none for 24 bits, whose pixels hold
// their colour themselves.
int64_t tableEntries(int bits) { return bits <= 8 ? int64_t{1} << bits : 0; }

}  // namespace

GRCbmpshape::GRCbmpshape(const GRCpoint& position, const uint8_t* bmp, uint32_t transparentValue,
                         const uint32_t* map)
    : GRCdrawPos(position), colourMap(map), transparent(transparentValue) {
  setImage(bmp);
}

int GRCbmpshape::setImage(const uint8_t* bmp) {
  const int result = checkHeader(bmp);
  // A refused image also drops the one held before, so draw then shows nothing.
  image_ = result == 0 ? bmp : nullptr;
  return result;
}

int32_t GRCbmpshape::colourCount() const {
  if (image_ == nullptr) return 0;
  switch (u16(image_ + 28)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 16777216;
    default: return -1;
  }
}

int GRCbmpshape::checkHeader(const uint8_t* bmp) {
  if (bmp == nullptr) return -1;
  if (bmp[0] != 'B' || bmp[1] != 'M') return -2;
  if (u16(bmp + 6) != 0 || u16(bmp + 8) != 0) return -3;
  if (u32(bmp + 14) != 40) return -4;
  if (u16(bmp + 32) != 0) return -5;
  // Zero is refused along with negative sizes; a negative height would mean rows stored top-down,
  // which draw does not handle.
  if (i32(bmp + 18) <= 0) return -6;
  if (i32(bmp + 22) <= 0) return -7;
  // The 54 header bytes and at least one more.
  if (u32(bmp + 2) < 55) return -8;
  const int bits = u16(bmp + 28);
  if (u16(bmp + 30) != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return -9;
  return 0;
}

void GRCbmpshape::draw(GRCdisplay& display, const GRCpoint& origin) {
  // The header is checked again because the memory is not owned and may have changed since
  // setImage.
  if (image_ == nullptr || checkHeader(image_) != 0) return;
  const int64_t width = i32(image_ + 18);
  const int64_t height = i32(image_ + 22);
  const int bits = u16(image_ + 28);
  if (origin.x < 0 || origin.y < 0 || origin.x + width > display.width() ||
      origin.y + height > display.height()) {
    return;
  }
  const uint8_t* table = image_ + kHeaderBytes;
  // Rows are padded to a multiple of 4 bytes: 10 pixels of 4 bits give (40 + 31) / 32 * 4 = 8
  // bytes.
  const int64_t rowBytes = (bits * width + 31) / 32 * 4;
  const uint8_t* rows = table + tableEntries(bits) * 4;
  // The pixels must lie inside the file the header describes.
  if (kHeaderBytes + tableEntries(bits) * 4 + rowBytes * height > int64_t{u32(image_ + 2)}) return;
  std::printf("Colorbits = %ld, palette = %p\r\n", long(bits), static_cast<const void*>(colourMap));
  uint32_t* pixels = display.pixels();
  for (int64_t stored = 0; stored < height; ++stored) {
    const uint8_t* in = rows + stored * rowBytes;
    for (int64_t column = 0; column < width; ++column) {
      uint32_t value;
      if (bits == 24) {
        const uint8_t* p = in + column * 3;
        value = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      } else {
        uint32_t index;
        if (bits == 8) {
          index = in[column];
        } else if (bits == 4) {
          // The even column sits in the high four bits, the odd one in the low four.
          index = (in[column >> 1] >> ((column & 1) != 0 ? 0 : 4)) & 0xF;
        } else {
          index = (in[column >> 3] >> (7 - (column & 7))) & 1;
        }
        value = colourMap != nullptr ? colourMap[index] : u32(table + index * 4);
      }
      if (value == transparent) continue;
      // The first stored row is the bottom one: with height 3 and origin.y 5 it lands on display
      // row 7.
      pixels[(origin.y + height - 1 - stored) * display.width() + origin.x + column] = value;
    }
  }
  display.record(origin.x, origin.y, width, height);
}
