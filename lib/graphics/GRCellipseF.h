// A filled ellipse of w x h pixels drawn from its top-left corner, by midpoint stepping
// in two regions. An ellipse one pixel wide or high is a line.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCellipseF : public GRCdrawPos {
 public:
  GRCellipseF(const GRCpoint& position, const GRCpoint& size, uint32_t ellipseColour)
      : GRCdrawPos(position, size), w(size.x), h(size.y), colour(ellipseColour) {}
  // Records (origin, w, h).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t w;
  int32_t h;
  uint32_t colour;
};
