// The front panel's grey levels as RGB: a picture processor that replaces each pixel by
// the colour of its low four bits (level 0 black to 15 white). Not a general colour map.
#pragma once

#include <cstdint>

#include "QNFTlib/picture/QNTpicprocC.h"

// Level L (0..14) is L x 0x101010; level 15 is white.
extern const uint32_t greyToRgbTable[16];

class GreyToRGB : public QNTpicprocC {
 public:
  // In place; nothing for a height below 1, and rows are skipped for a width below 1.
  // Returns 0.
  int process(uint32_t* pixels, int width, int height, int stride) override;
};
