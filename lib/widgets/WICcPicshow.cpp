/*
 * Selects a cell of the loaded sheet and paints the sheet's current view, reporting a change on
 * each switch.
 */
#include "widgets/WICcPicshow.h"

#include "graphics/GRCqkPicture2.h"

bool WICcPicshow::loadPictures(const QNTpicCbase* picture) {
  if (sheet_.load(picture, true) != 0) return false;
  sheet_.select(0);
  setSize({sheet_.view.width(), sheet_.view.height()});
  notify(kWicChanged, this);
  current_ = 0;
  return true;
}

void WICcPicshow::setPicture(int32_t n) {
  // current_ changes after a successful select, so a refused n keeps the old cell.
  if (n == current_ || sheet_.select(n) != 0) return;
  current_ = n;
  notify(kWicChanged, this);
}

void WICcPicshow::draw(GRCdisplay& display, const GRCpoint& origin) {
  GRCqkPicture2 picture({0, 0}, &sheet_.view);
  display.drawAt(picture, origin);
}
