/*
 * Hands the image and colour map to one shape member, which draw paints at the given origin.
 */
#include "widgets/WICcBMPshape.h"

int WICcBMPshape::setImage(const uint8_t* image, const uint32_t* colourMap) {
  shape_.colourMap = colourMap;
  return shape_.setImage(image);
}

void WICcBMPshape::draw(GRCdisplay& display, const GRCpoint& origin) {
  display.drawAt(shape_, origin);
}
