/*
 * Copies pixels within one surface, walking forwards or backwards so that overlapping source
 * pixels are read before they are overwritten. The loops visit only offsets valid on both sides,
 * while the recorded target stays uncut.
 */
#include "graphics/GRCcopy.h"

#include <algorithm>

#include "graphics/GRCdisplay.h"

void GRCcopy::draw(GRCdisplay& display, const GRCpoint& origin) {
  int64_t sx = origin.x;
  int64_t sy = origin.y;
  int64_t tx = targetX;
  int64_t ty = targetY;
  int64_t cw = w;
  int64_t ch = h;
  // The given column is the last one of a negative width: sx = 10 with w = -4 becomes columns 7 to
  // 10.
  if (cw < 0) sx += cw + 1, tx += cw + 1, cw = -cw;
  if (ch < 0) sy += ch + 1, ty += ch + 1, ch = -ch;
  if (sx == tx && sy == ty) return;
  // The columns and rows whose source and place both lie inside the display.
  const int64_t width = display.width();
  const int64_t height = display.height();
  // A start left of the display skips offsets: sx = -3 makes i begin at 3.
  const int64_t i0 = std::max({int64_t{0}, -sx, -tx});
  const int64_t i1 = std::min({cw, width - sx, width - tx});
  const int64_t j0 = std::max({int64_t{0}, -sy, -ty});
  const int64_t j1 = std::min({ch, height - sy, height - ty});
  uint32_t* pixels = display.pixels();
  const auto copy = [&](int64_t i, int64_t j) {
    const uint32_t value = pixels[(sy + j) * width + sx + i];
    if (value != transparentValue) pixels[(ty + j) * width + tx + i] = value;
  };
  // A target above, or to the left in the same row, needs the forward walk; the others need the
  // reverse.
  if (sy > ty || (sy == ty && sx > tx)) {
    for (int64_t j = j0; j < j1; ++j) {
      for (int64_t i = i0; i < i1; ++i) copy(i, j);
    }
  } else {
    for (int64_t j = j1 - 1; j >= j0; --j) {
      for (int64_t i = i1 - 1; i >= i0; --i) copy(i, j);
    }
  }
  display.record(tx, ty, cw, ch);
}
