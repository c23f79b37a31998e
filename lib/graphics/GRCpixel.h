// A single pixel.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCpixel : public GRCdrawPos {
 public:
  GRCpixel(const GRCpoint& position, uint32_t pixelColour)
      : GRCdrawPos(position), colour(pixelColour) {}
  // Draws at origin itself; the caller has already added the position, as GRCrepeat does.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  uint32_t colour;
};
