/*
 * Moves a button through its three states and draws it in them. onKey, setFocus and release change
 * the state and report it through notify; onKey and release then also tell the handler through
 * buttonEvent. A button must have gained the focus before it takes keys. Both drawing classes pick
 * their colours or shades by state() and paint the caption last, over the boxes or frame.
 */
#include "widgets/WICcButton.h"

#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Logical codes of the button translator.
enum ButtonCode : int { kPress = 0, kRelease = 1 };
// The corner parameter of WICcButton1's boxes.
constexpr int32_t kButtonCorner = 50;

}  // namespace

void WICcButtonBase::buttonEvent(bool pressed) {
  if (handler_ != nullptr) handler_->onButton(this, pressed ? kEventPressed : kEventReleased);
}

void WICcButtonBase::setFocusMode(int32_t mode) {
  mode_ = mode < kDisabled ? kDisabled : mode > kPressable ? kPressable : mode;
}

void WICcButtonBase::release() {
  // The mode is not looked at, so a button whose mode changed while it was pressed can still be
  // let go.
  if (state_ != kPressed) return;
  state_ = kFocused;
  notify(kWicChanged, this);
  buttonEvent(false);
}

void WICcButtonBase::sendEvent2() {
  if (handler_ != nullptr) handler_->onButton(this, kEventThird);
}

bool WICcButtonBase::setFocus(bool on) {
  if (mode_ == kDisabled) return false;
  // Focusing a pressed button leaves it pressed; removing the focus returns it to kNormal without
  // a release event.
  if (on ? state_ == kNormal : state_ != kNormal) {
    state_ = on ? kFocused : kNormal;
    notify(kWicChanged, this);
  }
  return true;
}

void WICcButtonBase::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  if (message.handled || state_ == kNormal || keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  if (code != kPress && code != kRelease) return;
  // Taken even when no state changes below, for example for a second press on a pressed button or
  // a press in kFocusOnly.
  message.handled = true;
  const bool press = code == kPress;
  if (mode_ != kPressable || state_ != (press ? kFocused : kPressed)) return;
  // Set before the calls, so a handler that calls release() from within the press event finds
  // kPressed.
  state_ = press ? kPressed : kFocused;
  notify(kWicChanged, this);
  buttonEvent(press);
}

void WICcCaptionButton::setText(const QNTastrc& text) {
  if (text == caption_) return;
  caption_ = text;
  notify(kWicChanged, this);
}

int32_t WICcCaptionButton::textWidth() {
  GRCtext text;
  text.setFont(&font_, 0);
  text.setLetterSpacing(static_cast<uint16_t>(spacing_));
  return text.textWidth(caption_.text(), false);
}

void WICcCaptionButton::drawCaption(GRCdisplay& display, const GRCpoint& origin, uint32_t colour,
                                    bool fit) {
  if (!font_.isValid()) return;
  // A copy, so shortening leaves caption_ whole for the next draw and for textWidth.
  QNTastr shown = caption_;
  if (fit) font_.fitText(shown, spacing_, width, "...");
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(colour, kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(spacing_));
  text.setText(shown.text());
  text.place(origin, size(), 1, 1);
  display.draw(text);
}

void WICcButton1::setOuterColors(int32_t state, uint32_t outline, uint32_t fill) {
  if (state < 0 || state > kPressed) return;
  // Each state has two neighbouring places: state 1 uses 2 and 3.
  outer_[2 * state] = outline;
  outer_[2 * state + 1] = fill;
}

void WICcButton1::setInnerColors(int32_t state, uint32_t text, uint32_t fill) {
  if (state < 0 || state > kPressed) return;
  inner_[2 * state] = text;
  inner_[2 * state + 1] = fill;
}

void WICcButton1::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t s = state();
  GRCroundrectF outer(origin, size(), outer_[2 * s + 1], kButtonCorner);
  display.draw(outer);
  const int32_t f = frameWidth_;
  if (f > 0) {
    // Half the frame width is rounded up: 5 gives 3, and a width of 1 still gives 1.
    GRCroundrectB outline(origin, size(), outer_[2 * s], kButtonCorner, f - f / 2);
    display.draw(outline);
  }
  GRCrect inner(origin.x, origin.y, width, height);
  inner.inset(f);
  GRCroundrectF fill(inner.position(), inner.size(), inner_[2 * s + 1], kButtonCorner);
  display.draw(fill);
  drawCaption(display, origin, inner_[2 * s], false);
}

void WICcButton2::setLook(const WICpalette& palette, const int32_t shades[3]) {
  palette_.assign(palette);
  // Copied, so the caller's array need not outlive the call; it must hold three values.
  for (int i = 0; i < 3; ++i) frameShades_[i] = shades[i];
}

void WICcButton2::setTextColors(uint32_t normal, uint32_t focused, uint32_t pressed) {
  // The places follow the State values, so draw can index by state().
  textColors_[0] = normal;
  textColors_[1] = focused;
  textColors_[2] = pressed;
}

void WICcButton2::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t s = state();
  palette_.drawFrame(display, origin, size(), frameShades_[s]);
  drawCaption(display, origin, textColors_[s], true);
}
