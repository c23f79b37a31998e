/*
 * Makes a canvas usable as a blit source: whole and partial draws both end in blitTo, which picks
 * the filtered or the colour-keyed blit.
 */
#include "graphics/GRCcanvas.h"

int GRCcanvas::blitTo(GRCdisplay& display, const GRCpoint& sourcePos, const GRCpoint& size,
                      int32_t stride, const GRCpoint& destination) {
  if (filter != nullptr) {
    // The colour key is not passed on here, so it has no effect while a filter is set.
    return display.blitFiltered(sourcePos, size, pixels(), stride, destination, orientation, anchor,
                                filter, maskPlane());
  }
  // A mask plane only switches the colour key off on this path; its bytes are not read.
  return display.blit(sourcePos, size, pixels(), stride, destination, orientation, anchor,
                      maskPlane() != nullptr, colourKey);
}

int GRCcanvas::drawTo(GRCdisplay& display, const GRCpoint& origin) {
  // The stride of -1 is raised to the block width by the blit.
  return blitTo(display, GRCpoint(), GRCdisplay::size(), -1, origin);
}

int GRCcanvas::drawPart(GRCdisplay& display, const GRCpoint& sourcePos, const GRCpoint& size,
                        const GRCpoint& destination) {
  int64_t w = size.x;
  int64_t h = size.y;
  if (sourcePos.x + w > width()) w = int64_t{width()} - sourcePos.x;
  if (sourcePos.y + h > height()) h = int64_t{height()} - sourcePos.y;
  if (w < 1 || h < 1) return 0;
  return blitTo(display, sourcePos, GRCpoint(grcWrap(w), grcWrap(h)), width(), destination);
}
