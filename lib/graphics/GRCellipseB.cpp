#include "graphics/GRCellipseB.h"

#include "graphics/GRCdisplay.h"

namespace {

// One curve of the midpoint stepping: region 1 steps y down as x grows, region 2 steps
// x down as y grows.
struct Curve {
  int64_t a2, b2;  // squared semi-axes, in the order of the region
  int64_t along;   // the coordinate that steps down
  int64_t s;

  Curve(int64_t a, int64_t b) : a2(a * a), b2(b * b), along(b), s(2 * b2 + a2 * (1 - 2 * b)) {}
  bool within(int64_t across) const { return b2 * across <= a2 * along; }
  void step(int64_t across) {
    if (s >= 0) s += 4 * a2 * (1 - along), --along;
    s += b2 * (4 * across + 6);
  }
};

}  // namespace

void GRCellipseB::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (w < 1 || h < 1) return;
  const int64_t a = w >> 1;
  const int64_t b = h >> 1;
  const int64_t t = 2 * int64_t{lineWidth} < w && 2 * int64_t{lineWidth} < h ? lineWidth : 0;
  const int64_t ai = a - t + 1;
  const int64_t bi = b - t + 1;
  // A semi-axis of 0 would never leave the stepping; its inner ellipse is the larger one
  // anyway, so nothing is drawn.
  if (a > 0 && b > 0) {
    const int64_t ex = (w & 1) == 0 ? 1 : 0;
    const int64_t ey = (h & 1) == 0 ? 1 : 0;
    const int64_t cx = origin.x + a;
    const int64_t cy = origin.y + b;
    Curve outer(a, b);
    Curve inner(ai, bi);
    for (int64_t x = 0; outer.within(x); ++x) {
      const int64_t n = outer.along - inner.along + 1;
      display.vRun(cx + x - ex, cy + inner.along - ey, n, colour, nullptr);
      display.vRun(cx - x, cy + inner.along - ey, n, colour, nullptr);
      display.vRun(cx + x - ex, cy - outer.along, n, colour, nullptr);
      display.vRun(cx - x, cy - outer.along, n, colour, nullptr);
      outer.step(x);
      if (inner.within(x)) {
        inner.step(x);
      } else {
        inner.s += inner.b2 * (4 * x + 6);
      }
    }
    Curve outer2(b, a);
    Curve inner2(bi, ai);
    for (int64_t y = 0; outer2.within(y); ++y) {
      const int64_t n = outer2.along - inner2.along + 1;
      display.hRun(cx + inner2.along - ex, cy + y - ey, n, colour, nullptr);
      display.hRun(cx - outer2.along, cy + y - ey, n, colour, nullptr);
      display.hRun(cx + inner2.along - ex, cy - y, n, colour, nullptr);
      display.hRun(cx - outer2.along, cy - y, n, colour, nullptr);
      outer2.step(y);
      if (inner2.within(y)) {
        inner2.step(y);
      } else {
        inner2.s += inner2.b2 * (4 * y + 6);
      }
    }
  }
  display.record(origin.x, origin.y, w, h);
}
