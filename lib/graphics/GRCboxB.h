// A box outline of a given border width: four strips drawn clockwise that meet without
// overlapping. Nothing is drawn for a border below 1 or in the colour kGrcNoColour.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCfilter;

class GRCboxB : public GRCdrawPos {
 public:
  GRCboxB(const GRCpoint& position, const GRCpoint& size, uint32_t boxColour, int32_t border)
      : GRCdrawPos(position, size), borderWidth(border), w(size.x), h(size.y), colour(boxColour) {}
  // The filter gets display coordinates. Records the whole box.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t borderWidth;
  int32_t w;
  int32_t h;
  uint32_t colour;
  GRCfilter* filter = nullptr;
};
