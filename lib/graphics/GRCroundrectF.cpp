/*
 * Fills the rectangle with four corner circles, a middle box of full height and two side strips,
 * or with one box when the corner diameter is 0. The pieces share a local filter object by
 * address, so it has to outlive the last of them.
 */
#include "graphics/GRCroundrectF.h"

#include <algorithm>

#include "graphics/GRCboxF.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfilter.h"

// The share taken off is rounded down: a short side of 40 with p 50 gives 40 - 20 = 20, and one of
// 10 with p 33 gives 10 - 3 = 7.
int32_t grcCornerDiameter(int32_t w, int32_t h, int32_t p) {
  const int64_t m = std::min(w, h);
  return grcWrap(m - std::clamp(p, 0, 100) * m / 100);
}

void GRCroundrectF::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t d = grcCornerDiameter(w, h, cornerParam);
  const int32_t r = d >> 1;
  const int32_t ox = origin.x;
  const int32_t oy = origin.y;
  if (d == 0) {
    GRCboxF box(origin, GRCpoint(w, h), colour);
    box.fillFilter = filter;
    display.draw(box);
  } else {
    // The pieces hand their pixels to the rectangle's filter relative to its corner.
    GRCfilterSub relative;
    // Worked out in integers, because a corner left of or above the display would give a pointer
    // outside the pixel array.
    relative.base = reinterpret_cast<uintptr_t>(display.pixels()) +
                    static_cast<uintptr_t>((int64_t{oy} * display.width() + ox) *
                                           static_cast<int64_t>(sizeof(uint32_t)));
    relative.stride = display.width();
    relative.inner = filter;
    const GRCpoint corners[] = {{ox, oy},
                                {grcWrap(int64_t{ox} + w - d), oy},
                                {ox, grcWrap(int64_t{oy} + h - d)},
                                {grcWrap(int64_t{ox} + w - d), grcWrap(int64_t{oy} + h - d)}};
    for (const GRCpoint& corner : corners) {
      GRCcircleF circle(corner, d, colour);
      circle.filter = &relative;
      display.draw(circle);
    }
    const auto box = [&](int64_t x, int64_t y, int64_t bw, int64_t bh) {
      GRCboxF piece(GRCpoint(grcWrap(x), grcWrap(y)), GRCpoint(grcWrap(bw), grcWrap(bh)), colour);
      piece.fillFilter = &relative;
      display.draw(piece);
    };
    // The extra column closes the gap an odd d would leave: w 100 and d 21 give r 10, so the box
    // covers columns 10 to 89 and the right strip begins at 90.
    if (w > 0) box(int64_t{ox} + r, oy, int64_t{w} - d + 1, h);
    if (h >= 1) {
      box(ox, int64_t{oy} + r, r, int64_t{h} - d);
      box(int64_t{ox} + w - r, int64_t{oy} + r, r, int64_t{h} - d);
    }
  }
  display.record(ox, oy, w, h);
}
