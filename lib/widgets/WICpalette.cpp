/*
 * Sixteen shades are stored here, and the frame is painted from them straight into the display's
 * pixel array. Outline, highlight and fill are offsets from a base index, and get clamps them, so
 * a base near either end still reads a valid entry. Each pixel's shade comes from the corner table
 * or from its column, and the rectangle is recorded once after the loops.
 */
#include "widgets/WICpalette.h"

#include <algorithm>

#include "graphics/GRCerrors.h"

const uint8_t WICpalette::kCorner[12][12] = {
    {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 0},
    {0, 1, 2, 2, 2, 3, 3, 2, 2, 2, 1, 0}, {1, 1, 2, 3, 3, 3, 3, 3, 3, 2, 1, 1},
    {1, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2, 1}, {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1},
    {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1}, {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1},
    {1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1}, {0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 0},
    {0, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 0}, {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0},
};

WICpalette::WICpalette() {
  for (int i = 0; i < kEntries; ++i) entries_[i] = static_cast<uint32_t>(i);
}

void WICpalette::assign(const WICpalette& other) {
  std::copy(other.entries_, other.entries_ + kEntries, entries_);
}

uint32_t WICpalette::get(int index) const { return entries_[std::clamp(index, 0, kEntries - 1)]; }

void WICpalette::set(int index, uint32_t value) {
  if (index >= 0 && index < kEntries) entries_[index] = value;
}

void WICpalette::setRamp(uint32_t from, uint32_t to) {
  for (int i = 0; i < kEntries; ++i) entries_[i] = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(from >> shift & 0xFF);
    const int b = static_cast<int>(to >> shift & 0xFF);
    const long double step = static_cast<long double>(b - a) / 15;
    for (int i = 0; i < kEntries; ++i) {
      // The cast drops the fraction towards zero, so both rising and falling channels round
      // towards the start value. From 32 down to 0 the step is about -2.13, and entry 1 becomes
      // 30.
      const int v = a + static_cast<int>(i * step);
      entries_[i] |= static_cast<uint32_t>(v & 0xFF) << shift;
    }
  }
}

void WICpalette::drawFrame(GRCdisplay& display, const GRCpoint& position, const GRCpoint& size,
                           int base) const {
  const int32_t w = size.x;
  const int32_t h = size.y;
  if (w <= 0 || h <= 0) return;
  const uint32_t outline = get(base - 4);
  const uint32_t highlight = get(base + 4);
  uint32_t* const pixels = display.pixels();
  for (int32_t r = 0; r < h; ++r) {
    int fillIndex = base;
    // The fill runs through the shades from top to bottom. With base 6 and height 30, rows 0 to 4
    // use entries 1 to 5, rows 5 to 20 use 6, and rows 21 to 29 use 7 to 15.
    if (r <= 4) {
      fillIndex = base - 5 + r;
    } else if (r >= h - 9) {
      fillIndex = base + 10 - (h - r);
    }
    const uint32_t fill = get(fillIndex);
    // The first six rows map to table rows 0 to 5 and the last six to 6 to 11; at height 30, row
    // 24 becomes 6. The rows between get -1 and use the plain edge rules. Columns work the same
    // way.
    const int tableRow = r <= 5 ? r : (r >= h - 6 ? r + 12 - h : -1);
    const int64_t py = int64_t{position.y} + r;
    // Declared outside the column loop because middle columns set nothing and carry on with the
    // last shade. In row 0 the outline from column 5 thus runs on to the right corner.
    uint32_t shade = fill;
    for (int32_t c = 0; c < w; ++c) {
      const int tableCol = c <= 5 ? c : (c >= w - 6 ? c + 12 - w : -1);
      bool leave = false;
      if (tableRow >= 0 && tableCol >= 0) {
        switch (kCorner[tableRow][tableCol]) {
          case 1: shade = outline; break;
          case 2: shade = highlight; break;
          case 3: shade = fill; break;
          default: leave = true; break;
        }
      } else if (c == 0 || c == w - 1) {
        shade = outline;
      } else if (c == 1 || c == w - 2) {
        shade = highlight;
      } else if (c == 2) {
        shade = fill;
      }
      const int64_t px = int64_t{position.x} + c;
      if (leave || shade == kGrcNoColour || pixels == nullptr || !display.inside(px, py)) continue;
      pixels[py * display.width() + px] = shade;
    }
  }
  display.record(GRCrect(position, size));
}
