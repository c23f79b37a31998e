// Anything that can be drawn into a display, and the drawable that carries its own
// position. A drawable never owns the display it is drawn on; application code draws
// through GRCdisplay::draw and GRCdisplay::drawAt, which skip displays without pixels, so
// draw implementations may assume pixels are there.
#pragma once

#include <cstdint>

#include "graphics/GRCpoint.h"

class GRCdisplay;

class GRCdrawable {
 public:
  virtual ~GRCdrawable() = default;
  // Draws the object with its reference point at origin.
  virtual void draw(GRCdisplay& display, const GRCpoint& origin) = 0;
};

class GRCdrawPos : public GRCdrawable {
 public:
  GRCdrawPos() = default;
  // Stored as given.
  explicit GRCdrawPos(const GRCpoint& position) : x(position.x), y(position.y) {}
  // A negative coordinate means centred on its absolute value, for that size.
  GRCdrawPos(const GRCpoint& position, const GRCpoint& size)
      : x(centred(position.x, size.x)), y(centred(position.y, size.y)) {}

  GRCpoint position() const { return {x, y}; }
  static int32_t centred(int32_t c, int32_t size) {
    return c >= 0 ? c : grcWrap(-int64_t{c} - (size >> 1));
  }

  int32_t x = 0;
  int32_t y = 0;
};
