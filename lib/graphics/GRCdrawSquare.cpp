/*
 * Cuts a square to the display, hands the visible window to the subclass's paint and records the
 * area.
 */
#include "graphics/GRCdrawSquare.h"

#include <algorithm>
#include <cstddef>

#include "graphics/GRCdisplay.h"

void GRCdrawSquare::draw(GRCdisplay& display, const GRCpoint& origin) {
  int64_t cw = w;
  int64_t ch = h;
  if (origin.x + cw > display.width()) cw = int64_t{display.width()} - origin.x;
  if (origin.y + ch > display.height()) ch = int64_t{display.height()} - origin.y;
  if (cw < 1 || ch < 1) return;
  // The painter gets only the window inside the display.
  const int64_t left = std::max<int64_t>(origin.x, 0);
  const int64_t top = std::max<int64_t>(origin.y, 0);
  // With origin.x -3 and w 10 on a wide display, left is 0 and pw is 7, while cw stays 10 for the
  // record.
  const int64_t pw = origin.x + cw - left;
  const int64_t ph = origin.y + ch - top;
  if (pw >= 1 && ph >= 1) {
    paint(&display.pixels()[top * display.width() + left], display.width(),
          GRCpoint(grcWrap(pw), grcWrap(ph)));
  }
  display.record(origin.x, origin.y, cw, ch);
}
