// Static text of the setup pages: word-wrapped to the label's size in place (the blanks at
// the breaks become line ends, so a later wider size does not join the lines again), with
// an optional second print of the same text offset over the first.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCfont.h"
#include "graphics/GRCtext.h"
#include "widgets/WICctrlBase.h"

class WICcLabel : public WICctrlBase {
 public:
  // Copies text into a buffer of its length; null gives an empty buffer of 100.
  explicit WICcLabel(const char* text = nullptr);
  ~WICcLabel() override = default;

  // Stores it, reports code 0 and re-wraps.
  void setSize(const GRCpoint& size) override;
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  virtual void setColors(uint32_t text, uint32_t background);

  // Grows the buffer when needed (null counts as 100) and copies; nothing is re-wrapped.
  void setText(const char* text);
  void setFont(const GRCfont& other);
  // 0 is automatic: a sixth of the blank's width (letter), of the font height (line).
  void setSpacing(int32_t letter, int32_t line);
  void setAlign(int32_t horizontal, int32_t vertical);
  // An x offset below 0 turns the second print off; 0 picks the offsets from the font.
  void setSecondPrint(uint32_t colour, int32_t dx, int32_t dy);
  // The label's text, colours, font and spacing into text; true.
  bool configure(GRCtext& text);
  // The text's size in the font and spacing (a blank wider with automatic spacing).
  GRCpoint textSize();
  // Where the second print lands relative to the first.
  GRCpoint secondPrintOffset() const;

  const char* text() const { return text_.get(); }
  int32_t capacity() const { return capacity_; }
  GRCpoint wrappedSize() const { return wrapped_; }

 private:
  void rewrap();
  int32_t letterSpacing() const;
  int32_t lineSpacing() const;

  std::unique_ptr<char[]> text_;
  int32_t capacity_ = 0;
  uint32_t textColour_ = 0;
  uint32_t background_ = 0x1000000;
  int32_t vAlign_ = 1;
  int32_t hAlign_ = 0;
  int32_t letter_ = 0;
  int32_t line_ = 0;
  GRCfont font_;
  uint32_t secondColour_ = 0;
  int32_t secondX_ = -1;
  int32_t secondY_ = 0;
  GRCpoint wrapped_;
};
