/*
 * Points a picture view at the display's own pixel memory, with the display width as the row
 * stride.
 */
#include "graphics/GRCpicView.h"

#include <algorithm>

#include "graphics/GRCdisplay.h"

void grcViewDisplay(QNTpicVbase& view, GRCdisplay& display) {
  view.set(display.pixels(), display.width(), display.height(), display.width());
}

void grcClearAndViewDisplay(QNTpicVbase& view, GRCdisplay& display) {
  view.set(nullptr, 0, 0, 0);
  grcViewDisplay(view, display);
}

void grcViewDisplayRect(QNTpicVbase& view, GRCdisplay& display, const GRCrect& rect) {
  // Cleared first, so that the early return leaves an empty view.
  view.set(nullptr, 0, 0, 0);
  const int32_t x = std::max(rect.x, 0);
  const int32_t y = std::max(rect.y, 0);
  if (rect.w < 0 || rect.h < 0 || !display.inside(x, y)) return;
  // A negative x does not shorten w: x -5 with w 10 gives columns 0 to 9 when the display is wide
  // enough.
  const int32_t w = static_cast<int32_t>(std::min<int64_t>(rect.w, display.width() - x));
  const int32_t h = static_cast<int32_t>(std::min<int64_t>(rect.h, display.height() - y));
  view.set(display.pixels() + int64_t{y} * display.width() + x, w, h, display.width());
}
