// The look of the text lists and selectors: a shaded frame, a font of its own, text
// colours per state, a rounded highlight behind the selected line and arrow texts
// around the line chosen when editing began. Items too wide for their line end in
// "...". With one line shown it is the selector of the setup pages.
#pragma once

#include <cstdint>

#include "graphics/GRCfont.h"
#include "widgets/WICcMultiTxtBase.h"
#include "widgets/WICpalette.h"

class WICcMultiText1 : public WICcMultiTxtBase {
 public:
  // Margins 2 and 2, centred text, no highlight, no arrows, the identity palette.
  WICcMultiText1();
  ~WICcMultiText1() override = default;

  int32_t lineHeight() const override { return font_.height(); }
  void drawFrame(GRCdisplay& display, const GRCpoint& origin) override;
  void drawItem(GRCdisplay& display, const GRCpoint& linePosition, const GRCpoint& lineSize,
                const Rec& item, int flags) override;

  // The items become the lines of text wrapped with the list's font and spacing.
  void setText(const QNTastrc& text);

  // Copies the other font's data (null: no font).
  void setFont(const GRCfont* other) { font_.assign(other); }
  void setFontData(const uint8_t* data) { font_.setData(data); }
  const GRCfont& font() const { return font_; }
  void setTextColours(uint32_t idle, uint32_t focused, uint32_t editing);
  uint32_t textColour(int forState) const { return textColours_[stateIndex(forState)]; }
  void setLetterSpacing(int32_t pixels) { letterSpacing_ = pixels; }
  int32_t letterSpacing() const { return letterSpacing_; }
  // Below 0 the text is centred; else left-aligned with this many pixels before it.
  void setTextInset(int32_t pixels) { textInset_ = pixels; }
  int32_t textInset() const { return textInset_; }
  // The transparent colour (the default) means no highlight.
  void setHighlightColour(uint32_t colour) { highlight_ = colour; }
  uint32_t highlightColour() const { return highlight_; }
  // Not copied: the texts must outlive the list. Null or empty leaves an arrow out.
  void setArrows(const char* left, const char* right);
  void setPalette(const WICpalette& palette) { palette_.assign(palette); }
  const WICpalette& palette() const { return palette_; }
  // Palette indexes the frame is built from, per state.
  void setFrameShades(int32_t idle, int32_t focused, int32_t editing);
  int32_t frameShade(int forState) const { return frameShades_[stateIndex(forState)]; }

 private:
  static int stateIndex(int s) { return s < kIdle ? kIdle : (s > kEditing ? kEditing : s); }
  // The item's text with its arrows and whether the highlight goes behind it.
  QNTastr decorated(const Rec& item, int flags, bool& highlight) const;

  GRCfont font_;
  uint32_t textColours_[3] = {0, 0, 0};
  int32_t letterSpacing_ = 1;
  int32_t textInset_ = -1;
  uint32_t highlight_;
  const char* leftArrow_ = nullptr;
  const char* rightArrow_ = nullptr;
  WICpalette palette_;
  int32_t frameShades_[3] = {0, 0, 0};
};
