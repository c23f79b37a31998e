// An abstract painted square: a subclass fills the window of the display it is handed.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCdrawSquare : public GRCdrawPos {
 public:
  // Stored as given, without centring.
  GRCdrawSquare(const GRCpoint& position, const GRCpoint& size)
      : GRCdrawPos(position), w(size.x), h(size.y) {}
  // Cuts the square to the display and paints the part inside; records the square cut
  // at the right and bottom edges.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Fills size pixels from the first one, rows stride pixels apart.
  virtual void paint(uint32_t* first, int32_t stride, const GRCpoint& size) = 0;

  int32_t w = 0;
  int32_t h = 0;
};
