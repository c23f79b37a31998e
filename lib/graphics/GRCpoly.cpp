/*
 * Turns the arrays into display positions one after another and draws a GRCline between
 * neighbours; a single point draws nothing.
 */
#include "graphics/GRCpoly.h"

#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCline.h"

void GRCpoly::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (pointCount < 1) return;
  const int32_t thickness = lineWidth > 0 ? lineWidth : 1;
  const auto lineTo = [&](const GRCpoint& from, const GRCpoint& to) {
    GRCline line(from, to, colour, thickness, kGrcNoColour);
    display.drawAt(line, from);
  };
  const GRCpoint first = origin + GRCpoint(xArray[0], yArray[0]);
  GRCpoint previous = first;
  for (int32_t i = 1; i < pointCount; ++i) {
    // previous is already a display position, so relative steps add up: 5 and then 3 from x 10 end
    // at 18.
    const GRCpoint base = relative ? previous : origin;
    const GRCpoint point = base + GRCpoint(xArray[i], yArray[i]);
    lineTo(previous, point);
    previous = point;
  }
  // Not needed when the last point already lies on the first.
  if (lineWidth <= 0 && previous != first) lineTo(previous, first);
}
