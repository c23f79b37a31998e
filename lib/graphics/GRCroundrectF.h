// Rounded rectangles, filled and outlined, put together from circles, boxes and lines.
// The corner parameter p (cut to 0..100) sets the corner diameter: 100 square corners,
// 0 corners as round as the short side allows (a capsule).
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

// The corner diameter of a rounded rectangle of size (w, h) and corner parameter p.
int32_t grcCornerDiameter(int32_t w, int32_t h, int32_t p);

class GRCroundrectF : public GRCdrawPos {
 public:
  GRCroundrectF(const GRCpoint& position, const GRCpoint& size, uint32_t rectColour, int32_t corner)
      : GRCdrawPos(position, size), w(size.x), h(size.y), colour(rectColour), cornerParam(corner) {}
  // The filter gets coordinates relative to the rectangle's corner. Records (origin, w, h).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t w;
  int32_t h;
  uint32_t colour;
  int32_t cornerParam;
  GRCfilter* filter = nullptr;
};
