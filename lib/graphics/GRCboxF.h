// A filled box; a negative width or height extends it left or up from its corner.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

class GRCboxF : public GRCdrawPos {
 public:
  GRCboxF(const GRCpoint& position, const GRCpoint& size, uint32_t boxColour)
      : GRCdrawPos(position, size), w(size.x), h(size.y), colour(boxColour) {}
  // Cut at the right and bottom edges and recorded so; a fill filter gets coordinates
  // relative to the box's corner.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t w;
  int32_t h;
  uint32_t colour;
  GRCfilter* fillFilter = nullptr;
};
