// The outline of a rounded rectangle (see GRCroundrectF for the corner parameter).
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCroundrectF.h"

class GRCfilter;

class GRCroundrectB : public GRCdrawPos {
 public:
  GRCroundrectB(const GRCpoint& position, const GRCpoint& size, uint32_t rectColour, int32_t corner,
                int32_t width)
      : GRCdrawPos(position, size),
        lineWidth(width),
        w(size.x),
        h(size.y),
        colour(rectColour),
        cornerParam(corner) {}
  // A line width below 1 counts as 1; the filter gets display coordinates. Records
  // (origin, w, h).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t lineWidth;
  int32_t w;
  int32_t h;
  uint32_t colour;
  int32_t cornerParam;
  GRCfilter* filter = nullptr;
};
