/*
 * Fills an ellipse with pairs of horizontal runs mirrored about its centre, tracking the edge with
 * an integer error term; the first loop works inward from the top and bottom rows, the second
 * outward from the middle.
 */
#include "graphics/GRCellipseF.h"

#include "graphics/GRCdisplay.h"

void GRCellipseF::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (w < 1 || h < 1) return;
  const int64_t a = w >> 1;
  const int64_t b = h >> 1;
  // A semi-axis of 0 would never leave the stepping: such an ellipse is its line.
  if (a == 0 || b == 0) {
    display.fillArea(origin.x, origin.y, w, h, colour, nullptr, {});
    display.record(origin.x, origin.y, w, h);
    return;
  }
  const int64_t a2 = a * a;
  const int64_t b2 = b * b;
  // An even size has no centre pixel, so one column is taken off: w 10 gives a 5 and a widest run
  // of 2 * 5 - 1 + 1 = 10.
  const int64_t ex = (w & 1) == 0 ? 1 : 0;
  const int64_t ey = (h & 1) == 0 ? 1 : 0;
  const int64_t cx = origin.x + a;
  const int64_t cy = origin.y + b;
  const auto spans = [&](int64_t x, int64_t y) {
    display.hRun(cx - x, cy + y - ey, 2 * x - ex + 1, colour, nullptr);
    display.hRun(cx - x, cy - y, 2 * x - ex + 1, colour, nullptr);
  };
  int64_t x = 0;
  int64_t y = b;
  int64_t s = 2 * b2 + a2 * (1 - 2 * b);
  while (b2 * x <= a2 * y) {
    spans(x, y);
    if (s >= 0) s += 4 * a2 * (1 - y), --y;
    s += b2 * (4 * x + 6);
    ++x;
  }
  x = a;
  y = 0;
  s = 2 * a2 + b2 * (1 - 2 * a);
  while (a2 * y <= b2 * x) {
    spans(x, y);
    if (s >= 0) s += 4 * b2 * (1 - x), --x;
    s += a2 * (4 * y + 6);
    ++y;
  }
  display.record(origin.x, origin.y, w, h);
}
