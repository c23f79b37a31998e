// A position or a size in pixels (x is the width, y the height), x to the right and y
// downwards. Arithmetic wraps like 32-bit signed arithmetic; nothing here overflows.
#pragma once

#include <cstdint>

struct GRCrect;

// The low 32 bits of a wider result, as a 32-bit signed value.
constexpr int32_t grcWrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

struct GRCpoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr GRCpoint() = default;
  constexpr GRCpoint(int32_t px, int32_t py) : x(px), y(py) {}

  friend constexpr bool operator==(const GRCpoint&, const GRCpoint&) = default;
  constexpr GRCpoint operator+(const GRCpoint& q) const {
    return {grcWrap(int64_t{x} + q.x), grcWrap(int64_t{y} + q.y)};
  }
  constexpr GRCpoint operator-(const GRCpoint& q) const {
    return {grcWrap(int64_t{x} - q.x), grcWrap(int64_t{y} - q.y)};
  }
  constexpr GRCpoint& operator+=(const GRCpoint& q) { return *this = *this + q; }
  constexpr GRCpoint& operator-=(const GRCpoint& q) { return *this = *this - q; }

  // 16.16 fixed-point products (32-bit products, arithmetic shift).
  constexpr GRCpoint scaled(const GRCpoint& q) const {
    return {grcWrap(int64_t{x} * q.x) >> 16, grcWrap(int64_t{y} * q.y) >> 16};
  }
  constexpr GRCpoint scaledBy(int32_t f) const {
    return {grcWrap(int64_t{x} * f) >> 16, grcWrap(int64_t{y} * f) >> 16};
  }
  constexpr GRCpoint max(const GRCpoint& q) const { return {x > q.x ? x : q.x, y > q.y ? y : q.y}; }
  // Low byte horizontal, high byte vertical: 1 moves by half the size, 2 by all of it.
  GRCpoint align(const GRCpoint& size, uint16_t alignment) const;
  // Distance to the nearest border pixel of (0, 0, size): negative outside.
  int32_t edgeDistance(const GRCpoint& size) const;
  // This point as a size placed at position, cut to limit; false (and (0, 0)) when
  // nothing is left.
  bool clipSize(const GRCpoint& position, const GRCpoint& limit);
  constexpr int32_t along(bool horizontal) const { return horizontal ? x : y; }
  constexpr GRCpoint ordered(bool keep) const { return keep ? *this : GRCpoint{y, x}; }
  constexpr void swap() {
    const int32_t t = x;
    x = y;
    y = t;
  }
};
