/*
 * Maps the selected step of the list base onto pixels or values and paints the result. draw gets
 * the bar or thumb position from interpolate, and drawLabel uses the same selection to choose the
 * side and colour of the text. state() indexes the frame shades and the text colours, so both
 * arrays must keep the order idle, focused, editing.
 */
#include "widgets/WICcSlider1.h"

#include "graphics/GRCcircleF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

namespace {

// The frame shade from which on the knob is drawn dark.
constexpr int32_t kDarkKnobFrom = 9;
constexpr uint32_t kLightKnob = 15;
constexpr uint32_t kDarkKnob = 0;

}  // namespace

WICcSlider1::WICcSlider1() { setCount(10); }

void WICcSlider1::setStyle(int32_t style, int32_t steps) {
  style_ = style;
  setCount(steps);
}

void WICcSlider1::setLook(const WICpalette& palette, const int32_t shades[3], uint32_t background) {
  palette_.assign(palette);
  for (int i = 0; i < 3; ++i) frameShades_[i] = shades[i];
  background_ = background;
}

void WICcSlider1::setTextColors(uint32_t idle, uint32_t focused, uint32_t editing,
                                uint32_t offBar) {
  onBar_[0] = idle;
  onBar_[1] = focused;
  onBar_[2] = editing;
  offBar_ = offBar;
}

// The 64-bit product cannot overflow, and dividing last keeps the precision: step 3 of 10 between
// 0 and 108 gives 108 * 3 / 9 = 36. The early return also avoids a division by zero.
int32_t WICcSlider1::interpolate(int32_t a, int32_t b) const {
  if (count() <= 1) return 0;
  return static_cast<int32_t>(a + (int64_t{b} - a) * selection() / (count() - 1));
}

double WICcSlider1::interpolateReal(double a, double b) const {
  if (count() <= 1) return a;
  return a + (b - a) * selection() / (count() - 1);
}

uint32_t WICcSlider1::knobColour() const {
  // Shade 8 still gets the light knob, shade 9 the dark one.
  return frameShades_[state()] < kDarkKnobFrom ? kLightKnob : kDarkKnob;
}

void WICcSlider1::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t shade = frameShades_[state()];
  GRCroundrectF back(origin, size(), background_, 0);
  display.draw(back);
  bool knob = false;
  int32_t knobX = 0;
  switch (style_) {
    case kThumb: {
      const int32_t x = interpolate(0, width - kThumbWidth);
      palette_.drawFrame(display, origin + GRCpoint(x, 0), {kThumbWidth, height}, shade);
      break;
    }
    case kGrowingBar: {
      const int32_t b = interpolate(kMinBar, width);
      palette_.drawFrame(display, origin, {b, height}, shade);
      knob = true;
      // The dot is height - 8 wide and ends 4 pixels before the bar does: with b = 120 and height
      // 20 it starts at 104.
      knobX = origin.x + b - 4 - (height - 8);
      break;
    }
    case kShrinkingBar: {
      const int32_t x = interpolate(0, width - kMinBar);
      palette_.drawFrame(display, origin + GRCpoint(x, 0), {width - x, height}, shade);
      knob = true;
      knobX = origin.x + x + 4;
      break;
    }
    default: palette_.drawFrame(display, origin, size(), shade); break;
  }
  if (knob && knobDot_) {
    GRCcircleF dot({knobX, origin.y + 4}, height - 8, knobColour());
    display.draw(dot);
  }
  drawLabel(display, origin);
}

void WICcSlider1::drawLabel(GRCdisplay& display, const GRCpoint& origin) {
  if (labeller_ == nullptr || !font_.isValid()) return;
  // Zeroed first, so a labeller that writes nothing yields an empty text.
  char buffer[kLabelSize] = {};
  labeller_->format(this, buffer);
  buffer[kLabelSize - 1] = '\0';
  GRCtext text;
  text.setFont(&font_, 0);
  text.setText(buffer);
  const uint32_t onBar = onBar_[state()];
  const GRCpoint inner = size() - GRCpoint(4, 0);
  if (style_ < 0) {
    text.setColors(onBar, kGrcNoColour, 0);
    text.place(origin, size(), 1, 1);
  } else if (selection() > count() / 2) {
    // The bar's moving end is on the right: the text keeps to the left.
    text.setColors(style_ == kGrowingBar ? onBar : offBar_, kGrcNoColour, 0);
    text.place(origin + GRCpoint(4, 0), inner, 0, 1);
  } else {
    // In the lower half the text goes to the right, where a shrinking bar still lies beneath it
    // but a growing bar has not arrived; this decides the colour.
    text.setColors(style_ == kShrinkingBar ? onBar : offBar_, kGrcNoColour, 0);
    text.place(origin, inner, 2, 1);
  }
  display.draw(text);
}
