/*
 * Paints a frame, the filled length and the remaining length, then puts the label into the longer
 * of the two pieces. setValue stores and reports; draw works out the geometry from the current
 * size, and redraw also records the painted value. A negative value, such as the starting -1.0,
 * ends draw after the frame.
 */
#include "widgets/WICcProgress.h"

#include <cstdio>

#include "graphics/GRCboxF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"

WICcProgress::WICcProgress(const GRCrect& area) {
  x = area.x;
  y = area.y;
  notify(kWicChanged, this);
  setSize(area.size());
}

void WICcProgress::setColors(uint32_t background, uint32_t frame, uint32_t bar, uint32_t textOnBar,
                             uint32_t textOnBackground) {
  background_ = background;
  frame_ = frame;
  bar_ = bar;
  textOnBar_ = textOnBar;
  textOnBackground_ = textOnBackground;
}

// The cut comes before the comparison, so 1.2 followed by 1.5 reports once.
void WICcProgress::setValue(double newValue) {
  if (newValue > 1.0) newValue = 1.0;
  if (newValue == value_) return;
  value_ = newValue;
  notify(kWicChanged, this);
}

void WICcProgress::formatLabel(char* buffer, size_t size) {
  // The cast cuts towards zero: 0.999 gives 99 %.
  std::snprintf(buffer, size, "%d %%", static_cast<int>(100 * value_));
}

void WICcProgress::redraw(GRCdisplay& display, const GRCpoint& origin) {
  draw(display, origin);
  shown_ = value_;
}

void WICcProgress::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t w = width;
  const int32_t h = height;
  if (background_ != kGrcNoColour) {
    GRCboxF box(origin, size(), background_);
    display.draw(box);
  } else {
    GRCroundrectF capsule(origin, size(), 0, 0);
    display.draw(capsule);
  }
  GRCroundrectB frame(origin, size(), frame_, 0, 2);
  display.draw(frame);
  if (value_ < 0) return;

  // Half the height stays free at each end for the round caps. At 200 x 20 and value 0.25, inner
  // is 180, barLength 45 and rest 135, and the bar starts 10 pixels in.
  const int32_t inner = (w - h) & ~1;
  const int32_t barLength = static_cast<int32_t>(value_ * inner);
  const int32_t rest = inner - barLength;
  const GRCpoint barPos = origin + GRCpoint(h / 2, 4);
  const int32_t barHeight = h - 8;
  GRCboxF bar(barPos, {barLength, barHeight}, bar_);
  display.draw(bar);
  GRCboxF restBox(barPos + GRCpoint(barLength, 0), {rest, barHeight}, background_);
  display.draw(restBox);

  const GRCfont* font = label.selectFont(GRCtext::kSlots);
  if (font == nullptr || !font->isValid()) return;
  char buffer[32];
  buffer[0] = '\0';
  formatLabel(buffer, sizeof buffer);
  // formatLabel is virtual, so an override might not terminate the text.
  buffer[sizeof buffer - 1] = '\0';
  if (buffer[0] == '\0') return;
  label.copyText(buffer);
  const GRCpoint textSize = label.measure(nullptr, false, nullptr, 0);
  if (barHeight < textSize.y) return;
  // One piece must be more than a pixel longer than the text; equal pieces put it in the rest.
  if (!(barLength - 1 > textSize.x || rest - 1 > textSize.x)) return;
  if (barLength > rest) {
    label.place(barPos, {barLength, barHeight}, 1, 1);
    label.setColors(textOnBar_, bar_, 0);
  } else {
    label.place(barPos + GRCpoint(barLength, 0), {rest, barHeight}, 1, 1);
    label.setColors(textOnBackground_, background_, 0);
  }
  display.draw(label);
}
