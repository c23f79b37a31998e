/*
 * Traces one eighth of a circle with integer steps and mirrors it into the octants chosen by the
 * mask. Thin outlines plot single pixels; thick ones advance an outer and an inner curve together
 * and fill the gap between them with short runs. Both record the full d by d square, even when
 * only some octants are drawn.
 */
#include "graphics/GRCcircleB.h"

#include "graphics/GRCdisplay.h"

void GRCcircleB::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (lineWidth < 2) {
    drawThin(display, origin);
  } else {
    drawThick(display, origin);
  }
}

void GRCcircleB::drawThin(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t d = diameter;
  if (d < 1) return;
  const int64_t r = d >> 1;
  // An even diameter has no centre pixel, so e pulls the right and lower halves in by one: d = 4
  // at origin 0 gives r = 2 and columns 0 to 3, not 0 to 4.
  const int64_t e = (d & 1) == 0 ? 1 : 0;
  const int64_t cx = origin.x + r;
  const int64_t cy = origin.y + r;
  // The default of -1 sets every bit and so draws the whole circle.
  const uint32_t mask = static_cast<uint32_t>(octants);
  int64_t x = 0;
  int64_t y = r;
  int64_t step = 3 - 2 * r;
  do {
    if (mask & 0x01) display.put(cx + x - e, cy - y, colour);
    if (mask & 0x02) display.put(cx + y - e, cy - x, colour);
    if (mask & 0x04) display.put(cx + y - e, cy + x - e, colour);
    if (mask & 0x08) display.put(cx + x - e, cy + y - e, colour);
    if (mask & 0x10) display.put(cx - x, cy + y - e, colour);
    if (mask & 0x20) display.put(cx - y, cy + x - e, colour);
    if (mask & 0x40) display.put(cx - y, cy - x, colour);
    if (mask & 0x80) display.put(cx - x, cy - y, colour);
    // The correction needs y before it is decremented, so the order of the two expressions
    // matters.
    if (step >= 0) step += 4 - 4 * y, --y;
    step += 4 * x + 6;
    ++x;
  } while (x <= y);
  display.record(origin.x, origin.y, d, d);
}

void GRCcircleB::drawThick(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t d = diameter;
  if (d < 1) return;
  const int64_t t = lineWidth;
  const int64_t r = d >> 1;
  const int64_t ri = d <= 2 * t ? r + 1 : (d - 2 * t + 2) >> 1;
  const int64_t e = (d & 1) == 0 ? 1 : 0;
  const int64_t cx = origin.x + r;
  const int64_t cy = origin.y + r;
  const uint32_t mask = static_cast<uint32_t>(octants);
  int64_t x = 0;
  int64_t yo = r;
  int64_t outer = 3 - 2 * r;
  int64_t yi = ri;
  int64_t inner = 3 - 2 * ri;
  do {
    // Both end pixels count: d = 10 with a line width of 2 starts at yo = 5 and yi = 4, a run of
    // 2.
    const int64_t n = yo - yi + 1;
    if (mask & 0x10) display.vRun(cx - x, cy + yi - e, n, colour, filter);
    if (mask & 0x08) display.vRun(cx + x - e, cy + yi - e, n, colour, filter);
    if (mask & 0x20) display.hRun(cx - yo, cy + x - e, n, colour, filter);
    if (mask & 0x04) display.hRun(cx + yi - e, cy + x - e, n, colour, filter);
    if (mask & 0x80) display.vRun(cx - x, cy - yo, n, colour, filter);
    if (mask & 0x01) display.vRun(cx + x - e, cy - yo, n, colour, filter);
    if (mask & 0x40) display.hRun(cx - yo, cy - x, n, colour, filter);
    if (mask & 0x02) display.hRun(cx + yi - e, cy - x, n, colour, filter);
    if (outer >= 0) outer += 4 - 4 * yo, --yo;
    outer += 4 * x + 6;
    // Once x has passed yi the inner curve has finished its eighth; yi is then held while the
    // outer curve goes on to the diagonal.
    if (x <= yi && inner >= 0) inner += 4 - 4 * yi, --yi;
    inner += 4 * x + 6;
    ++x;
  } while (x <= yo);
  display.record(origin.x, origin.y, d, d);
}
