/*
 * Shows a level between 0 and 1 as a bar inside a rounded frame and repaints just the stretch that
 * changed. The setters for level and inactive state store and notify; redraw() then picks between
 * a full draw() and update(). drawn_ is the level on the display and level_ the one wanted:
 * update() paints the difference and makes them equal.
 */
#include "widgets/WICcMeter.h"

#include <algorithm>

#include "graphics/GRCboxF.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"

void WICcMeter::setStyle(int32_t newStyle, const uint32_t* newPattern) {
  style_ = newStyle;
  pattern_ = newPattern;
}

void WICcMeter::setLevel(double newLevel) {
  level_ = std::clamp(newLevel, 0.0, 1.0);
  // Compared with the level on the display, not the last one set, so a level that returns before a
  // repaint causes no report.
  if (level_ != drawn_ || inactive_) notify(kWicChanged, this);
}

void WICcMeter::setInactive(bool on) {
  if (on == inactive_) return;
  inactive_ = on;
  notify(kWicChanged, this);
}

void WICcMeter::setColors(uint32_t background, uint32_t frame) {
  background_ = background;
  frame_ = frame;
}

void WICcMeter::draw(GRCdisplay& display, const GRCpoint& origin) {
  GRCroundrectF body({0, 0}, size(), inactive_ ? 0 : background_, 1);
  display.drawAt(body, origin);
  GRCroundrectB outline({0, 0}, size(), inactive_ ? background_ : frame_, 1, 1);
  display.drawAt(outline, origin);
  drawnInactive_ = inactive_;
  if (inactive_) return;
  // The body has just covered the bar, so update() must grow it again from zero.
  drawn_ = 0.0;
  update(display, origin);
}

void WICcMeter::redraw(GRCdisplay& display, const GRCpoint& origin) {
  // A meter last drawn inactive has no bar background to grow on.
  if (inactive_ || drawnInactive_ || GRCrect(origin, size()).overlaps(display.dirty().bounds())) {
    draw(display, origin);
    return;
  }
  update(display, origin);
}

void WICcMeter::paintGrowth(GRCdisplay& display, const GRCrect& area, bool vertical) const {
  if (pattern_ == nullptr || !display.hasPixels()) return;
  // Only the part inside the display is written; the rectangle recorded stays whole.
  const int64_t x0 = std::max<int64_t>(area.x, 0);
  const int64_t y0 = std::max<int64_t>(area.y, 0);
  const int64_t x1 = std::min<int64_t>(area.right(), display.width());
  const int64_t y1 = std::min<int64_t>(area.bottom(), display.height());
  uint32_t* pixels = display.pixels();
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t* row = pixels + y * display.width();
    // The index counts from the unclipped edge, so the pattern stays in place when the bar is cut
    // off: with area.x at -2, pixel 0 takes colour 2.
    for (int64_t x = x0; x < x1; ++x) row[x] = pattern_[vertical ? x - area.x : y - area.y];
  }
}

void WICcMeter::update(GRCdisplay& display, const GRCpoint& origin) {
  const bool vertical = style_ == kUpwards || style_ == kDownwards;
  const int32_t across = vertical ? width : height;
  const int32_t along = vertical ? height : width;
  const int32_t thickness = across - 4;
  // Half the thickness stays free at each end: a bar 12 by 100 has a travel of 88 and a thickness
  // of 8.
  const int32_t travel = along - across;
  if (thickness > 0 && travel > 0) {
    const int32_t from = static_cast<int32_t>(drawn_ * travel);
    const int32_t to = static_cast<int32_t>(level_ * travel);
    const bool fromStart = style_ == kDownwards || style_ == kRightwards;
    // Along the bar: where the run of the new level starts; across it: the inner edge.
    const int32_t start =
        (vertical ? origin.y : origin.x) + across / 2 + (fromStart ? from : travel - to);
    const int32_t side = (vertical ? origin.x : origin.y) + 2;
    const auto area = [&](int32_t at, int32_t length) {
      return vertical ? GRCrect(side, at, thickness, length) : GRCrect(at, side, length, thickness);
    };
    if (to > from) {
      const GRCrect grown = area(start, to - from);
      paintGrowth(display, grown, vertical);
      display.record(grown);
    } else if (to < from) {
      const GRCrect left = area(start + to - from, from - to);
      GRCboxF box({0, 0}, left.size(), background_);
      display.drawAt(box, left.position());
    }
  }
  // The exact level is kept, not the rounded pixels, so steps smaller than a pixel add up instead
  // of being lost.
  drawn_ = level_;
}
