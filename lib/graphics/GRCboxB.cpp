/*
 * Draws the outline at the origin it is given, in 64-bit arithmetic so that adding 32-bit
 * positions and sizes cannot overflow.
 */
#include "graphics/GRCboxB.h"

#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"

void GRCboxB::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t t = borderWidth;
  if (t < 1 || colour == kGrcNoColour) return;
  int64_t x = origin.x;
  int64_t y = origin.y;
  int64_t bw = w;
  int64_t bh = h;
  // A negative size extends to the left or upwards: x 20 with width -10 becomes x 10 with width
  // 10.
  if (bw < 0) x += bw, bw = -bw;
  if (bh < 0) y += bh, bh = -bh;
  const GRCpoint displayCoordinates;
  const bool across = bw - t > 0;
  const bool down = bh - t > 0;
  // Each strip stops one border width short of the next corner. A 10 x 6 box with border 2 gets 8
  // x 2 at (0,0), 2 x 4 at (8,0), 8 x 2 at (2,4) and 2 x 4 at (0,2).
  if (across) display.fillArea(x, y, bw - t, t, colour, filter, displayCoordinates);
  if (down) display.fillArea(x + bw - t, y, t, bh - t, colour, filter, displayCoordinates);
  if (across) display.fillArea(x + t, y + bh - t, bw - t, t, colour, filter, displayCoordinates);
  if (down) display.fillArea(x, y + t, t, bh - t, colour, filter, displayCoordinates);
  display.record(x, y, bw, bh);
}
