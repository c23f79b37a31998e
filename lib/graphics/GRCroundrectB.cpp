/*
 * Outlines the rectangle with four corner arcs and the straight lines between them, or with a
 * plain box when the corner diameter is 0. The pieces share the colour, line width and filter.
 */
#include "graphics/GRCroundrectB.h"

#include "graphics/GRCboxB.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCline.h"

void GRCroundrectB::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t t = lineWidth < 1 ? 1 : lineWidth;
  const int32_t d = grcCornerDiameter(w, h, cornerParam);
  const int64_t r = d >> 1;
  const int64_t ox = origin.x;
  const int64_t oy = origin.y;
  const auto at = [](int64_t x, int64_t y) { return GRCpoint(grcWrap(x), grcWrap(y)); };
  if (d == 0) {
    GRCboxB box(origin, GRCpoint(w, h), colour, t);
    box.filter = filter;
    display.draw(box);
  } else {
    // Each corner is the top left of a d by d square set into that corner of the rectangle.
    const struct {
      GRCpoint corner;
      int32_t octants;
    } arcs[] = {{at(ox, oy), 0xC0},
                {at(ox + w - d, oy), 0x03},
                {at(ox, oy + h - d), 0x30},
                {at(ox + w - d, oy + h - d), 0x0C}};
    for (const auto& arc : arcs) {
      GRCcircleB circle(arc.corner, d, colour, t);
      circle.octants = arc.octants;
      circle.filter = filter;
      display.draw(circle);
    }
    const auto line = [&](const GRCpoint& from, const GRCpoint& to) {
      GRCline piece(from, to, colour, t, kGrcNoColour);
      piece.filter = filter;
      display.draw(piece);
    };
    if (ox + w - r >= ox + r) {
      line(at(ox + r, oy), at(ox + w - r, oy));
      // GRCline thickens flat lines downwards and steep ones to the right, so the far sides start
      // t pixels inside: h 40 with t 3 starts at row 37.
      line(at(ox + r, oy + h - t), at(ox + w - r, oy + h - t));
    }
    if (oy + h - r >= oy + r) {
      line(at(ox, oy + r), at(ox, oy + h - r));
      line(at(ox + w - t, oy + r), at(ox + w - t, oy + h - r));
    }
  }
  display.record(ox, oy, w, h);
}
