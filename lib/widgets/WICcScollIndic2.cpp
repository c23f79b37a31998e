/*
 * Paints the track, the frame over it and last the thumb, which stays inside a border of 2 pixels.
 */
#include "widgets/WICcScollIndic2.h"

#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"

void WICcScollIndic2::draw(GRCdisplay& display, const GRCpoint& origin) {
  GRCroundrectF track({0, 0}, size(), trackColour, 50);
  display.drawAt(track, origin);
  GRCroundrectB frame({0, 0}, size(), frameColour, 1, 1);
  display.drawAt(frame, origin);
  int32_t offset = 0;
  int32_t length = 0;
  // Offset and length are measured within the inner height, hence the 2 added below.
  if (!thumb(height - 4, width - 4, offset, length)) return;
  GRCroundrectF bar({0, 0}, {width - 4, length}, thumbColour, 0);
  display.drawAt(bar, origin + GRCpoint(2, offset + 2));
}
