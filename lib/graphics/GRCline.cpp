/*
 * Steps pixel by pixel along the longer axis and moves on the shorter one whenever an integer
 * error sum reaches zero. Before each step is painted, the pixel already on the display is
 * compared with the stop colour. The recorded box spans both clamped ends, even if the line
 * stopped early.
 */
#include "graphics/GRCline.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/GRCdisplay.h"

namespace {

int64_t clampInto(int64_t v, int32_t extent) { return std::clamp<int64_t>(v, 0, extent - 1); }

int64_t sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

void GRCline::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t t = thickness;
  if (t < 1) return;
  int64_t x = clampInto(origin.x, display.width());
  int64_t y = clampInto(origin.y, display.height());
  const int64_t x1 = clampInto(endX, display.width());
  const int64_t y1 = clampInto(endY, display.height());
  const int64_t x0 = x;
  const int64_t y0 = y;
  const int64_t adx = std::abs(x1 - x0);
  const int64_t ady = std::abs(y1 - y0);
  const int64_t sx = sign(x1 - x0);
  const int64_t sy = sign(y1 - y0);
  const bool steep = adx < ady;
  const uint32_t* pixels = display.pixels();
  const int64_t width = display.width();
  // Runs lie across the direction of travel, one run per step.
  const auto putPoint = [&](int64_t px, int64_t py) {
    if (t < 2) {
      display.put(px, py, colour);
    } else if (steep) {
      display.hRun(px, py, t, colour, filter);
    } else {
      display.vRun(px, py, t, colour, filter);
    }
  };
  if (steep) {
    // From (0, 0) to (2, 4) the error starts at -4 and gains 4 per row, so x moves after rows 0
    // and 2: x is 0, 1, 1, 2, 2.
    int64_t error = -ady;
    while (pixels[y * width + x] != stopColour) {
      error += 2 * adx;
      putPoint(x, y);
      if (y == y1) break;
      if (error >= 0) error -= 2 * ady, x += sx;
      y += sy;
    }
    display.record(std::min(x0, x1), std::min(y0, y1), adx + t, ady + 1);
    return;
  }
  int64_t error = -adx;
  while (pixels[y * width + x] != stopColour) {
    error += 2 * ady;
    putPoint(x, y);
    // Tested after painting, so the end pixel is drawn and a line of no length still gives one
    // point.
    if (x == x1) break;
    if (error >= 0) error -= 2 * adx, y += sy;
    x += sx;
  }
  display.record(std::min(x0, x1), std::min(y0, y1), adx + 1, ady + t);
}
