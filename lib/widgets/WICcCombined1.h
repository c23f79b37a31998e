// A labelled row of a setup page: the label in a fixed-width column on the left, one
// owned inner control sized and placed in the rest, the focus and the keys passed through
// to it, and the focus shown as a rounded outline round the whole row. The inner
// control's changes are reported upwards as the row's own; its other codes stop here.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"

class WICcCombined1 : public WICctrlBase {
 public:
  // Owns inner (may be null); its parent becomes the row.
  WICcCombined1(WICctrlBase* inner, int32_t labelWidth);
  ~WICcCombined1() override;

  int notify(int code, WICctrlBase* sender) override;
  // The inner control gets the rest of the row inside the margin.
  void setSize(const GRCpoint& size) override;
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Refused when the row is not focusable; giving it up is always accepted.
  bool setFocus(bool on) override;

  void setLabel(const QNTastrc& text) { label_ = text; }
  void setLabelColor(uint32_t colour) { labelColour_ = colour; }
  void setBackground(uint32_t colour) { background_ = colour; }
  void setSpacing(int32_t pixels) { spacing_ = pixels; }
  void setMargin(int32_t pixels) { margin_ = pixels; }
  void setFont(const GRCfont& other) { font_.assign(&other); }
  void setFocusable(bool on) { focusable_ = on; }

  WICctrlBase* inner() const { return inner_.get(); }
  const QNTastr& labelText() const { return label_; }
  bool focused() const { return focused_; }
  int32_t labelWidth() const { return labelWidth_; }
  int32_t margin() const { return margin_; }

 private:
  std::unique_ptr<WICctrlBase> inner_;
  GRCfont font_;
  uint32_t labelColour_ = 15;
  uint32_t background_ = 0;
  int32_t spacing_ = 1;
  int32_t margin_ = 1;
  bool focused_ = false;
  int32_t labelWidth_;
  QNTastr label_ = "?";
  bool focusable_ = true;
};
