/*
 * The look is built in layers: body, label, ring, and then the dot through a separate call. The
 * control's height is also the ring's diameter, so the ring fills a square at one end, and ringAt
 * supplies the corner that drawDot expects.
 */
#include "widgets/WIClabelledDot.h"

#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

void WIClabelledDot::setLayout(bool atLeft, int32_t alignment, const uint8_t* fontData) {
  dotAtLeft = atLeft;
  labelAlign = alignment;
  font.setData(fontData);
}

GRCpoint WIClabelledDot::ringAt(const GRCpoint& origin, const GRCpoint& size) const {
  return dotAtLeft ? origin : origin + GRCpoint(size.x - size.y, 0);
}

void WIClabelledDot::drawBody(GRCdisplay& display, const GRCpoint& origin, const GRCpoint& size,
                              uint32_t background, uint32_t labelColour, uint32_t ringColour) {
  const int32_t w = size.x;
  const int32_t h = size.y;
  GRCroundrectF body({0, 0}, size, background, 0);
  display.drawAt(body, origin);
  if (label.length() > 0) {
    GRCtext text;
    text.setFont(&font, 0);
    text.setColors(labelColour, kGrcNoColour, 0);
    text.setText(label.text());
    // For a 60 by 20 control the label box is 28 wide. It starts at 22 when the dot is at the
    // left, and at 10 otherwise, ending 2 before the ring at 40.
    const GRCpoint box = origin + (dotAtLeft ? GRCpoint(h + 2, 0) : GRCpoint(h / 2, 0));
    text.place(box, {w - (h + h / 2 + 2), h}, labelAlign, 1);
    display.draw(text);
  }
  GRCcircleB ring({0, 0}, h, ringColour, 1);
  display.drawAt(ring, ringAt(origin, size));
}

void WIClabelledDot::drawDot(GRCdisplay& display, const GRCpoint& ring, int32_t d,
                             uint32_t colour) {
  // Four less in diameter and an offset of 2 keep the dot centred in the ring.
  GRCcircleF dot({0, 0}, d - 4, colour);
  display.drawAt(dot, ring + GRCpoint(2, 2));
}
