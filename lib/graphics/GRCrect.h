// A rectangle of pixels: columns x to x + w - 1, rows y to y + h - 1 (right and bottom
// edges exclusive); empty when w or h is not positive. The operations expect sizes that
// are not negative; sums wrap like 32-bit signed arithmetic.
#pragma once

#include <cstdint>

#include "graphics/GRCpoint.h"

struct GRCrect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;

  constexpr GRCrect() = default;
  constexpr GRCrect(int32_t rx, int32_t ry, int32_t rw, int32_t rh) : x(rx), y(ry), w(rw), h(rh) {}
  constexpr GRCrect(const GRCpoint& position, const GRCpoint& size)
      : x(position.x), y(position.y), w(size.x), h(size.y) {}

  friend constexpr bool operator==(const GRCrect&, const GRCrect&) = default;

  GRCrect& set(int32_t rx, int32_t ry, int32_t rw, int32_t rh);
  constexpr bool isEmpty() const { return w <= 0 || h <= 0; }
  // The edges in 64 bits, so that no sum overflows.
  constexpr int64_t right() const { return int64_t{x} + w; }
  constexpr int64_t bottom() const { return int64_t{y} + h; }
  constexpr GRCpoint position() const { return {x, y}; }
  constexpr GRCpoint size() const { return {w, h}; }

  GRCpoint centre() const;
  GRCrect& operator+=(const GRCrect& o);
  GRCrect operator+(const GRCrect& o) const;
  // Bounding box of both, without an emptiness test.
  GRCrect& bound(const GRCrect& o);
  // Bounding box that ignores an empty side.
  GRCrect& unite(const GRCrect& o);
  // Cut to (cx, cy, cw, ch); all zero when nothing is left.
  GRCrect& clip(int32_t cx, int32_t cy, int32_t cw, int32_t ch);
  // Set: w and h become the right and bottom edges; clear: back to sizes.
  GRCrect& toCorners(bool toEdges);
  // Touching edges count as inside; no emptiness test.
  bool isInside(const GRCrect& o) const;
  bool overlaps(const GRCrect& o) const;
  // Like overlaps, but an empty rectangle meets o when its corner lies inside o.
  bool meets(const GRCrect& o) const;
  static GRCrect intersect(const GRCrect& a, const GRCrect& b);
  GRCrect& inset(int32_t n);
  bool contains(const GRCpoint& p) const;
};
