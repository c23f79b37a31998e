// The toolkit's 16 shades, with a ramp builder and the shaded rounded frame drawn behind
// text boxes, lists, buttons, address entries, sliders and grids.
#pragma once

#include <cstdint>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCpoint.h"

class WICpalette {
 public:
  static constexpr int kEntries = 16;
  // The corner table of the frame: 0 leave, 1 outline, 2 highlight, 3 the row's fill.
  static const uint8_t kCorner[12][12];

  // Identity: entry i is i.
  WICpalette();
  void assign(const WICpalette& other);
  // The index is cut to 0..15.
  uint32_t get(int index) const;
  void set(int index, uint32_t value);
  // 16 colours from one 24-bit RGB value to another, channel by channel.
  void setRamp(uint32_t from, uint32_t to);
  // The frame of size w x h at position around base shade b; records its rectangle.
  // Only pixels inside the display are written.
  void drawFrame(GRCdisplay& display, const GRCpoint& position, const GRCpoint& size,
                 int base) const;

 private:
  uint32_t entries_[kEntries];
};
