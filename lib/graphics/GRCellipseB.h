// An ellipse outline of w x h pixels and a line width: the pixels between the ellipse
// and an inner one that many pixels smaller. Draws nothing when the line is as wide as
// half the ellipse, nor for an ellipse one pixel wide or high.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCellipseB : public GRCdrawPos {
 public:
  GRCellipseB(const GRCpoint& position, const GRCpoint& size, uint32_t ellipseColour, int32_t width)
      : GRCdrawPos(position, size), lineWidth(width), w(size.x), h(size.y), colour(ellipseColour) {}
  // Records (origin, w, h).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t lineWidth;
  int32_t w;
  int32_t h;
  uint32_t colour;
};
