/*
 * Lays out and paints a form row around one inner control, and stands between that control and the
 * level above. The row is the inner control's parent, so reports from below arrive at notify,
 * while focus and keys travel down. The inner rectangle is computed only in setSize, so a margin
 * set later takes effect there at the next size change.
 */
#include "widgets/WICcCombined1.h"

#include "graphics/GRCboxF.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCtext.h"

namespace {

// The corner parameter of the focus outline.
constexpr int32_t kOutlineCorner = 50;

}  // namespace

WICcCombined1::WICcCombined1(WICctrlBase* inner, int32_t labelWidth)
    : inner_(inner), labelWidth_(labelWidth) {
  if (inner_ != nullptr) inner_->parent = this;
}

// inner_ is the first member and would otherwise be destroyed last; resetting it in the body keeps
// the row's other members alive while it goes.
WICcCombined1::~WICcCombined1() {
  // The inner control's code 1 stops at the row.
  inner_.reset();
}

int WICcCombined1::notify(int code, WICctrlBase* sender) {
  if (sender == this || code == kWicChanged) return WICctrlBase::notify(code, this);
  return 0;
}

void WICcCombined1::setSize(const GRCpoint& size) {
  WICctrlBase::setSize(size);
  if (inner_ == nullptr) return;
  // With width 200, margin 1 and label width 80, the inner control is 118 wide at x 81 and ends at
  // 199.
  inner_->setSize({width - 2 * margin_ - labelWidth_, height - 2 * margin_});
  inner_->x = labelWidth_ + margin_;
  inner_->y = margin_;
  inner_->notify(kWicChanged, inner_.get());
}

void WICcCombined1::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t m = margin_;
  GRCboxF back(origin, size(), background_);
  display.draw(back);
  if (font_.isValid()) {
    GRCtext text;
    text.setFont(&font_, 0);
    text.setColors(labelColour_, background_, 0);
    text.setLetterSpacing(static_cast<uint16_t>(spacing_));
    text.setText(label_.text());
    text.place(origin + GRCpoint(m + 3, m), {labelWidth_ - m - 3, height - 2 * m}, 0, 1);
    display.draw(text);
  }
  if (inner_ != nullptr) inner_->draw(display, origin + inner_->position());
  if (focused_) {
    GRCroundrectB outline(origin, size(), labelColour_, kOutlineCorner, m);
    display.draw(outline);
  }
}

void WICcCombined1::onKey(WICkeyMsg& message, bool toAgent) {
  if (!focused_) return;
  if (inner_ != nullptr) inner_->onKey(message, toAgent);
  if (!message.handled && toAgent) sendToAgent(message);
}

bool WICcCombined1::setFocus(bool on) {
  if (on && !focusable_) return false;
  if (focused_ == on) return true;
  // Stored before the inner control is told, so a change it reports meanwhile already finds the
  // row's new focus state.
  focused_ = on;
  if (inner_ != nullptr) inner_->setFocus(on);
  notify(kWicChanged, this);
  return true;
}
