/*
 * Works out alignment shifts, border distances and clipped sizes, with the differences taken in 64
 * bits.
 */
#include "graphics/GRCpoint.h"

#include <algorithm>

namespace {

int32_t shiftFor(uint8_t code, int32_t extent) {
  if (code == 1) return extent >> 1;
  if (code == 2) return extent;
  return 0;
}

// With size 10, p 3 gives 3, p 9 gives 0, p 10 gives -1 and p 12 gives -3.
int32_t axisDistance(int32_t p, int32_t size) {
  if (p < 0) return p;
  if (p >= size) return grcWrap(int64_t{size} - p - 1);
  return std::min(p, size - 1 - p);
}

}  // namespace

GRCpoint GRCpoint::align(const GRCpoint& size, uint16_t alignment) const {
  return {grcWrap(int64_t{x} - shiftFor(alignment & 0xFF, size.x)),
          grcWrap(int64_t{y} - shiftFor(alignment >> 8, size.y))};
}

int32_t GRCpoint::edgeDistance(const GRCpoint& size) const {
  return std::min(axisDistance(x, size.x), axisDistance(y, size.y));
}

bool GRCpoint::clipSize(const GRCpoint& position, const GRCpoint& limit) {
  // Only the far edges cut: width 10 at x 95 with limit 100 leaves 5, while a negative position
  // takes nothing off.
  if (int64_t{position.x} + x > limit.x) x = grcWrap(int64_t{limit.x} - position.x);
  if (int64_t{position.y} + y > limit.y) y = grcWrap(int64_t{limit.y} - position.y);
  if (x > 0 && y > 0) return true;
  x = y = 0;
  return false;
}
