// A filled circle of diameter d, drawn as horizontal spans from its top-left corner.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

class GRCcircleF : public GRCdrawPos {
 public:
  GRCcircleF(const GRCpoint& position, int32_t diameterPixels, uint32_t circleColour)
      : GRCdrawPos(position, GRCpoint(diameterPixels, diameterPixels)),
        diameter(diameterPixels),
        colour(circleColour) {}
  // The filter gets display coordinates. Records (origin, d, d).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t diameter;
  uint32_t colour;
  GRCfilter* filter = nullptr;
};
