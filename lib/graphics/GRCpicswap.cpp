/*
 * Copies display pixels into a buffer packed w to a row and later writes them back at a given
 * origin. draw() takes the current w as the row length of the buffer, so w has to be the one used
 * for the capture.
 */
#include "graphics/GRCpicswap.h"

#include <algorithm>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"

// The buffer stays, and draw() tests the buffer rather than captured_.
void GRCpicswap::setSize(const GRCpoint& size) {
  w = size.x;
  h = size.y;
  captured_ = false;
}

void GRCpicswap::capture(const GRCdisplay& display, const GRCrect& area) {
  x = area.x;
  y = area.y;
  w = area.w;
  h = area.h;
  capture(display);
}

void GRCpicswap::capture(const GRCdisplay& display) {
  const int64_t cw = std::max(w, 0);
  const int64_t ch = std::max(h, 0);
  const int64_t needed = cw * ch;
  if (needed > capacity_) {
    buffer_ = std::make_unique<uint32_t[]>(size_t(needed));
    capacity_ = grcWrap(needed);
  }
  const uint32_t* pixels = display.pixels();
  for (int64_t j = 0; j < ch; ++j) {
    for (int64_t i = 0; i < cw; ++i) {
      const int64_t column = x + i;
      const int64_t row = y + j;
      buffer_[j * cw + i] =
          display.inside(column, row) ? pixels[row * display.width() + column] : kGrcKeepPixel;
    }
  }
  captured_ = true;
}

void GRCpicswap::release() {
  buffer_.reset();
  capacity_ = 0;
  captured_ = false;
}

void GRCpicswap::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (!buffer_ || w < 0 || h < 0 || origin.x < 0 || origin.y < 0 || !display.hasPixels()) return;
  int64_t cw = w;
  int64_t ch = h;
  if (origin.x + cw > display.width()) cw = int64_t{display.width()} - origin.x;
  if (origin.y + ch > display.height()) ch = int64_t{display.height()} - origin.y;
  // Past this test w is at least 1, so the division below is defined: capacity 100 with w 20
  // allows 5 rows.
  if (cw < 1 || ch < 1) return;
  // A size set larger after the capture reads no further than the buffer.
  const int64_t rows = std::min<int64_t>(ch, capacity_ / w);
  uint32_t* pixels = display.pixels();
  for (int64_t j = 0; j < rows; ++j) {
    for (int64_t i = 0; i < cw; ++i) {
      // Indexed by w, not by cw, because columns cut at the right edge still take up room in the
      // buffer.
      const uint32_t value = buffer_[j * w + i];
      if (value != kGrcKeepPixel) pixels[(origin.y + j) * display.width() + origin.x + i] = value;
    }
  }
  display.record(origin.x, origin.y, cw, ch);
}
