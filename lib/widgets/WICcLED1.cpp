/*
 * Shows a settable level on a round light, or alternates two levels by timer. flash sets the pair
 * and the count, onExpiry makes the changes, and setLevel ends the sequence.
 */
#include "widgets/WICcLED1.h"

void WICcLED1::setLevel(int32_t newLevel) {
  // Done before the comparison, so setting the level already shown still ends a flash.
  period_ = 0;
  stop();
  if (newLevel == level_) return;
  level_ = newLevel;
  notify(kWicChanged, this);
}

void WICcLED1::flash(int32_t a, int32_t b, int32_t periodMs, int32_t count) {
  if (periodMs <= 0) return;
  period_ = periodMs;
  start(period_);
  // Endless flashing is stored as -1, which the countdown in onExpiry skips.
  count_ = count < 1 ? -1 : count;
  levelA_ = a;
  levelB_ = b;
  if (level_ != a) {
    level_ = a;
    notify(kWicChanged, this);
  }
}

void WICcLED1::onTimer(uint64_t /*now*/) { onExpiry(); }

void WICcLED1::onExpiry() {
  level_ = level_ == levelA_ ? levelB_ : levelA_;
  notify(kWicChanged, this);
  // flash(15, 0, 500, 3) shows 15 at once, then 0, 15 and 0, and stops there; an even count would
  // end on the first level.
  if (count_ > 0 && --count_ == 0) {
    period_ = 0;
    return;
  }
  start(period_);
}

void WICcLED1::setColors(uint32_t background, uint32_t labelColour, uint32_t ringColour) {
  background_ = background;
  labelColour_ = labelColour;
  ringColour_ = ringColour;
}

void WICcLED1::setLabel(const QNTastrc& text) {
  look_.label = text;
  notify(kWicChanged, this);
}

void WICcLED1::draw(GRCdisplay& display, const GRCpoint& origin) {
  look_.drawBody(display, origin, size(), background_, labelColour_, ringColour_);
  WIClabelledDot::drawDot(display, look_.ringAt(origin, size()), height,
                          static_cast<uint32_t>(level_));
}

void WICcLED1::redraw(GRCdisplay& display, const GRCpoint& origin) { draw(display, origin); }
