// A circle outline of diameter d and a line width, limited to the octants whose bits
// are set (bit 0 from the top towards the upper right, then clockwise; 0xC0 is the
// top-left quarter, 0x03 the top-right, 0x0C the bottom-right, 0x30 the bottom-left).
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

class GRCcircleB : public GRCdrawPos {
 public:
  GRCcircleB(const GRCpoint& position, int32_t diameterPixels, uint32_t circleColour, int32_t width)
      : GRCdrawPos(position, GRCpoint(diameterPixels, diameterPixels)),
        lineWidth(width),
        diameter(diameterPixels),
        colour(circleColour) {}
  // Thin below a line width of 2, else a ring. Records (origin, d, d).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Single pixels; the filter is not used.
  void drawThin(GRCdisplay& display, const GRCpoint& origin);
  // Runs between an outer and an inner curve; the filter gets display coordinates.
  void drawThick(GRCdisplay& display, const GRCpoint& origin);

  int32_t lineWidth;
  int32_t diameter;
  uint32_t colour;
  int32_t octants = -1;
  GRCfilter* filter = nullptr;
};
