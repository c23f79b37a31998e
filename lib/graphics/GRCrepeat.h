// Draws another drawable several times at the same place; a stateful drawable (an
// animation, a saved area) can make the rounds differ.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCrepeat : public GRCdrawPos {
 public:
  GRCrepeat(GRCdrawPos* drawable, const GRCpoint& position, int32_t count)
      : GRCdrawPos(position), item(drawable), repeatCount(count) {}
  // Each round at origin + the item's own position, followed by the display's hook.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  GRCdrawPos* item;  // not owned
  int32_t repeatCount;
};
