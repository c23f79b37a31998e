// Buttons. A knob press on a focused button presses it and tells the handler (event 0);
// the button stays pressed while the window works, until release() (or the release key)
// tells the handler event 1. WICcButtonBase holds the behaviour; WICcButton1 draws rounded
// boxes in a colour pair per state, WICcButton2 the toolkit's shaded frame and a caption
// shortened to fit.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"
#include "widgets/WICpalette.h"

class WICcButtonBase : public WICctrlBase {
 public:
  enum State : int32_t { kNormal = 0, kFocused = 1, kPressed = 2 };
  // Focus modes: disabled, focus only, focus and press.
  enum Mode : int32_t { kDisabled = 0, kFocusOnly = 1, kPressable = 2 };
  enum Event : int { kEventPressed = 0, kEventReleased = 1, kEventThird = 2 };

  WICcButtonBase() = default;
  ~WICcButtonBase() override = default;

  void onKey(WICkeyMsg& message, bool toAgent) override;
  // False in mode 0 (for on as for off); losing the focus ends any state.
  bool setFocus(bool on) override;
  // Tells the handler: event 0 pressed, 1 released.
  virtual void buttonEvent(bool pressed);

  // Cut to 0..2; the state is kept.
  void setFocusMode(int32_t mode);
  // A pressed button becomes focused and tells the handler the release.
  void release();
  // Event 2 to the handler.
  void sendEvent2();
  void setHandler(WICcButtonHandler* buttonHandler) { handler_ = buttonHandler; }

  int32_t state() const { return state_; }
  int32_t focusMode() const { return mode_; }

 private:
  int32_t state_ = kNormal;
  WICcButtonHandler* handler_ = nullptr;
  int32_t mode_ = kPressable;
};

// The caption, font and spacing both drawings share.
class WICcCaptionButton : public WICcButtonBase {
 public:
  explicit WICcCaptionButton(const char* text) : caption_(text) {}
  // Reports code 0 only when the text differs.
  void setText(const QNTastrc& text);
  const QNTastr& caption() const { return caption_; }
  // The caption's width in pixels in the font and spacing.
  int32_t textWidth();
  void setFont(const GRCfont& other) { font_.assign(&other); }
  void setLetterSpacing(int32_t pixels) { spacing_ = pixels; }

 protected:
  // The caption (shortened to width with "..." when fit) centred in the button at origin.
  void drawCaption(GRCdisplay& display, const GRCpoint& origin, uint32_t colour, bool fit);

  GRCfont font_;
  QNTastr caption_;
  int32_t spacing_ = 2;
};

class WICcButton1 : public WICcCaptionButton {
 public:
  explicit WICcButton1(const char* text) : WICcCaptionButton(text) {}
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // Per state: outline and fill of the outer box, text and fill of the inner box.
  void setOuterColors(int32_t state, uint32_t outline, uint32_t fill);
  void setInnerColors(int32_t state, uint32_t text, uint32_t fill);
  void setFrameWidth(int32_t pixels) { frameWidth_ = pixels; }

 private:
  uint32_t outer_[6] = {};
  uint32_t inner_[6] = {};
  int32_t frameWidth_ = 0;
};

class WICcButton2 : public WICcCaptionButton {
 public:
  explicit WICcButton2(const char* text) : WICcCaptionButton(text) {}
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // The 16 palette entries and the frame shades of states 0, 1, 2.
  void setLook(const WICpalette& palette, const int32_t shades[3]);
  void setTextColors(uint32_t normal, uint32_t focused, uint32_t pressed);

 private:
  uint32_t textColors_[3] = {};
  WICpalette palette_;
  int32_t frameShades_[3] = {};
};
