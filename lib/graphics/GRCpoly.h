// A polyline, or with a line width of 0 or less a closed outline of 1-pixel lines,
// through points given as two arrays (not owned), each point relative to the origin or,
// with the relative flag, to the point before it.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCpoly : public GRCdrawPos {
 public:
  // The count is kept only with both arrays and at least one point.
  GRCpoly(int32_t count, const int32_t* xs, const int32_t* ys, uint32_t lineColour, bool isRelative,
          int32_t width)
      : GRCdrawPos(GRCpoint()),
        lineWidth(width),
        pointCount(xs != nullptr && ys != nullptr && count >= 1 ? count : 0),
        relative(isRelative),
        colour(lineColour),
        xArray(xs),
        yArray(ys) {}
  // The lines record themselves.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t lineWidth;
  int32_t pointCount;
  bool relative;
  uint32_t colour;
  const int32_t* xArray;
  const int32_t* yArray;
};
