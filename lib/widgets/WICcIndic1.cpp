/*
 * Derives the colour of a status dot from a state and a blink phase. setState starts or stops the
 * timer, and onExpiry flips the phase and reports it.
 */
#include "widgets/WICcIndic1.h"

void WICcIndic1::setState(int32_t newState, int32_t periodMs) {
  // Repeating the current setting leaves a running blink undisturbed instead of restarting its
  // period.
  if (newState == state_ && periodMs == period_) return;
  state_ = newState;
  period_ = periodMs;
  notify(kWicChanged, this);
  stop();
  if (state_ != kOff && period_ != 0) start(period_);
  shown_ = true;
}

void WICcIndic1::onTimer(uint64_t /*now*/) { onExpiry(); }

void WICcIndic1::onExpiry() {
  shown_ = !shown_;
  notify(kWicChanged, this);
  start(period_);
}

int64_t WICcIndic1::dotColour() const {
  // The hidden phase uses the same colour as the off state.
  if (!shown_) return 0;
  switch (state_) {
    case kOff: return 0;
    case kOn: return 15;
    case kDimmed: return 7;
    default: return -1;
  }
}

void WICcIndic1::draw(GRCdisplay& display, const GRCpoint& origin) {
  look_.drawBody(display, origin, size(), 5, 15, 15);
  redraw(display, origin);
}

void WICcIndic1::redraw(GRCdisplay& display, const GRCpoint& origin) {
  const int64_t colour = dotColour();
  // A state outside the three known ones yields -1, which must not reach the cast below.
  if (colour < 0) return;
  WIClabelledDot::drawDot(display, look_.ringAt(origin, size()), height,
                          static_cast<uint32_t>(colour));
}
