/*
 * Puts one pixel at the origin and records its area.
 */
#include "graphics/GRCpixel.h"

#include "graphics/GRCdisplay.h"

void GRCpixel::draw(GRCdisplay& display, const GRCpoint& origin) {
  display.put(origin.x, origin.y, colour);
  display.record(origin.x, origin.y, 1, 1);
}
