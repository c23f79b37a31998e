// A straight line from the drawing origin to its end point, t pixels thick (the runs go
// to the right of a steep line and below a flat one). It stops before a pixel that holds
// the stop colour; kGrcNoColour stops nowhere.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

class GRCline : public GRCdrawPos {
 public:
  GRCline(const GRCpoint& start, const GRCpoint& end, uint32_t lineColour, int32_t lineThickness,
          uint32_t stop)
      : GRCdrawPos(start),
        thickness(lineThickness),
        endX(end.x),
        endY(end.y),
        colour(lineColour),
        stopColour(stop) {}
  // Both ends are first clamped into the display. The filter serves only thick lines,
  // with display coordinates.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t thickness;
  int32_t endX;
  int32_t endY;
  uint32_t colour;
  uint32_t stopColour;
  GRCfilter* filter = nullptr;
};
