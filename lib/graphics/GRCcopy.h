// Moves an area of a display to another place of the same display, in an order that is
// safe for overlapping areas; source pixels of the transparent value are left out.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"

class GRCcopy : public GRCdrawPos {
 public:
  GRCcopy(const GRCpoint& position, const GRCpoint& size, const GRCpoint& target,
          uint32_t transparent)
      : GRCdrawPos(position, size),
        targetX(target.x),
        targetY(target.y),
        w(size.x),
        h(size.y),
        transparentValue(transparent) {}
  // Copies (origin, size) to the target; a negative size ends the area at the given
  // column or row. Pixels whose source or place lies outside the display are skipped.
  // Records the target area.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t targetX;
  int32_t targetY;
  int32_t w;
  int32_t h;
  uint32_t transparentValue;
};
