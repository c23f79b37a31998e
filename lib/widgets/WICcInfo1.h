// A status field of the status page: a rounded field with a leading symbol text and a
// text shortened to fit after it.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"

class WICcInfo1 : public WICctrlBase {
 public:
  // The symbol is not copied (may be null).
  explicit WICcInfo1(const char* symbol) : symbol_(symbol) {}
  ~WICcInfo1() override = default;

  // Nothing without a font.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // Stores it and reports code 0.
  void setText(const QNTastrc& text);
  void setColors(uint32_t background, uint32_t symbol, uint32_t text);
  // 0..2: the text's alignment, the gap the symbol's width; 3 or more: the gap itself
  // (left-aligned); below 0: left-aligned, the gap kept.
  void setFont(int32_t alignment, const GRCfont& other);

  const QNTastr& text() const { return text_; }
  int32_t gap() const { return gap_; }
  int32_t alignment() const { return hAlign_; }

 private:
  const char* symbol_;
  int32_t hAlign_ = 0;
  GRCfont font_;
  QNTastr text_;
  int32_t gap_ = 0;
  uint32_t background_ = 5;
  uint32_t symbolColour_ = 0;
  uint32_t textColour_ = 15;
};
