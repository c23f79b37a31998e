/*
 * Fills a circle by mirroring one eighth of its edge into horizontal spans, up to four a step: two
 * towards the top and bottom, two around the middle.
 */
#include "graphics/GRCcircleF.h"

#include "graphics/GRCdisplay.h"

void GRCcircleF::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t d = diameter;
  if (d < 1) return;
  const int64_t r = d >> 1;
  const int64_t e = (d & 1) == 0 ? 1 : 0;
  const int64_t cx = origin.x + r;
  const int64_t cy = origin.y + r;
  int64_t x = 0;
  int64_t y = r;
  int64_t step = 3 - 2 * r;
  do {
    // With an even diameter the span at x = 0 would have no pixels.
    if (2 * x - e >= 0) {
      display.hRun(cx - x, cy + y - e, 2 * x - e + 1, colour, filter);
      display.hRun(cx - x, cy - y, 2 * x - e + 1, colour, filter);
    }
    // For d = 4 the first step fills rows 1 and 2 with 4 pixels each.
    if (2 * y - e >= 0) {
      display.hRun(cx - y, cy + x - e, 2 * y - e + 1, colour, filter);
      display.hRun(cx - y, cy - x, 2 * y - e + 1, colour, filter);
    }
    if (step >= 0) step += 4 - 4 * y, --y;
    step += 4 * x + 6;
    ++x;
  } while (x <= y);
  display.record(origin.x, origin.y, d, d);
}
