/*
 * Draws the item once a round and calls the display's hook each time, even when nothing could be
 * drawn.
 */
#include "graphics/GRCrepeat.h"

#include "graphics/GRCdisplay.h"

void GRCrepeat::draw(GRCdisplay& display, const GRCpoint& origin) {
  for (int32_t round = 0; round < repeatCount; ++round) {
    if (item != nullptr && display.hasPixels()) item->draw(display, origin + item->position());
    display.afterDraw();
  }
}
