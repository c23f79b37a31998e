/*
 * Normalises a negative size, trims the right and bottom, and leaves any overhang at the left and
 * top to fillArea, so the recorded rectangle may start at negative coordinates.
 */
#include "graphics/GRCboxF.h"

#include "graphics/GRCdisplay.h"

void GRCboxF::draw(GRCdisplay& display, const GRCpoint& origin) {
  int64_t x = origin.x;
  int64_t y = origin.y;
  int64_t bw = w;
  int64_t bh = h;
  if (bw < 0) x += bw, bw = -bw;
  if (bh < 0) y += bh, bh = -bh;
  if (x + bw > display.width()) bw = display.width() - x;
  if (y + bh > display.height()) bh = display.height() - y;
  if (bw < 1 || bh < 1) return;
  display.fillArea(x, y, bw, bh, colour, fillFilter, GRCpoint(grcWrap(x), grcWrap(y)));
  display.record(x, y, bw, bh);
}
