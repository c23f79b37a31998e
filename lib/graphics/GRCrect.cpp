/*
 * Joins, cuts and compares pixel rectangles by their exclusive edges, which are compared in 64
 * bits before the results are wrapped to 32.
 */
#include "graphics/GRCrect.h"

#include <algorithm>

GRCrect& GRCrect::set(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  x = rx;
  y = ry;
  w = rw;
  h = rh;
  return *this;
}

GRCpoint GRCrect::centre() const {
  return {grcWrap(int64_t{x} + (w >> 1)), grcWrap(int64_t{y} + (h >> 1))};
}

GRCrect& GRCrect::operator+=(const GRCrect& o) { return *this = *this + o; }

GRCrect GRCrect::operator+(const GRCrect& o) const {
  return {grcWrap(int64_t{x} + o.x), grcWrap(int64_t{y} + o.y), grcWrap(int64_t{w} + o.w),
          grcWrap(int64_t{h} + o.h)};
}

// All edges are taken before set() overwrites x and y, since right() and bottom() depend on them.
// An empty rectangle still counts here: one at (0, 0) can pull the box to that corner.
GRCrect& GRCrect::bound(const GRCrect& o) {
  const int32_t left = std::min(x, o.x);
  const int32_t top = std::min(y, o.y);
  const int64_t r = std::max(right(), o.right());
  const int64_t b = std::max(bottom(), o.bottom());
  return set(left, top, grcWrap(r - left), grcWrap(b - top));
}

GRCrect& GRCrect::unite(const GRCrect& o) {
  // When both are empty, this one stays as it is.
  if (o.isEmpty()) return *this;
  if (isEmpty()) return *this = o;
  return bound(o);
}

GRCrect& GRCrect::clip(int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
  const int32_t left = std::max(x, cx);
  const int32_t top = std::max(y, cy);
  const int64_t r = std::min(right(), int64_t{cx} + cw);
  const int64_t b = std::min(bottom(), int64_t{cy} + ch);
  if (r - left > 0 && b - top > 0) return set(left, top, grcWrap(r - left), grcWrap(b - top));
  return set(0, 0, 0, 0);
}

// With x 10, w 5 becomes 15 and later goes back to 5. In between w and h hold edges, so right(),
// bottom() and the tests built on them must not be used.
GRCrect& GRCrect::toCorners(bool toEdges) {
  if (toEdges) {
    w = grcWrap(int64_t{x} + w);
    h = grcWrap(int64_t{y} + h);
  } else {
    w = grcWrap(int64_t{w} - x);
    h = grcWrap(int64_t{h} - y);
  }
  return *this;
}

bool GRCrect::isInside(const GRCrect& o) const {
  return x >= o.x && y >= o.y && right() <= o.right() && bottom() <= o.bottom();
}

bool GRCrect::overlaps(const GRCrect& o) const {
  return !isEmpty() && !o.isEmpty() && right() > o.x && bottom() > o.y && x < o.right() &&
         y < o.bottom();
}

bool GRCrect::meets(const GRCrect& o) const {
  if (o.isEmpty()) return false;
  if (!isEmpty()) return overlaps(o);
  return o.contains(position());
}

GRCrect GRCrect::intersect(const GRCrect& a, const GRCrect& b) {
  if (a.w == 0 || a.h == 0 || b.w == 0 || b.h == 0) return {};
  const int32_t left = std::max(a.x, b.x);
  const int32_t top = std::max(a.y, b.y);
  const int64_t w = std::min(a.right(), b.right()) - left;
  const int64_t h = std::min(a.bottom(), b.bottom()) - top;
  if (w <= 0 || h <= 0) return {};
  return {left, top, grcWrap(w), grcWrap(h)};
}

// Sizes do not stop at zero: w 3 with n 2 becomes -1, which counts as empty. A negative n grows
// the rectangle.
GRCrect& GRCrect::inset(int32_t n) {
  return set(grcWrap(int64_t{x} + n), grcWrap(int64_t{y} + n), grcWrap(int64_t{w} - 2 * int64_t{n}),
             grcWrap(int64_t{h} - 2 * int64_t{n}));
}

bool GRCrect::contains(const GRCpoint& p) const {
  return p.x >= x && p.y >= y && p.x < right() && p.y < bottom();
}
