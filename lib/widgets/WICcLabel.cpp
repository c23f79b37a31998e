/*
 * Keeps a text in its own buffer, wraps it in place to the label's size and prints it once or
 * twice. Size, font and spacing changes end in rewrap(), while setText() does not. Measuring,
 * wrapping and painting each fill a fresh GRCtext through configure(), so they agree on font and
 * spacing.
 */
#include "widgets/WICcLabel.h"

#include <cstring>

#include "graphics/GRCboxF.h"
#include "graphics/GRCerrors.h"

namespace {

// The room of a label made without a text, and what a null text asks for.
constexpr int32_t kDefaultCapacity = 100;

// Whole-number division with a floor of 1, so that a tiny font still gets some spacing: 5 gives 1,
// 13 gives 2.
int32_t sixthOf(int32_t pixels) { return pixels / 6 < 1 ? 1 : pixels / 6; }

}  // namespace

WICcLabel::WICcLabel(const char* text) {
  capacity_ = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : kDefaultCapacity;
  // The extra byte is the terminator; make_unique zeroes the array, so it needs no separate write.
  text_ = std::make_unique<char[]>(static_cast<size_t>(capacity_) + 1);
  if (text != nullptr) std::memcpy(text_.get(), text, static_cast<size_t>(capacity_));
}

void WICcLabel::setText(const char* text) {
  const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
  const int32_t needed = text != nullptr ? length : kDefaultCapacity;
  // The buffer only grows, so a shorter text reuses the room of a longer one.
  if (needed > capacity_) {
    text_ = std::make_unique<char[]>(static_cast<size_t>(needed) + 1);
    capacity_ = needed;
  }
  std::memcpy(text_.get(), text != nullptr ? text : "", static_cast<size_t>(length));
  text_[static_cast<size_t>(length)] = '\0';
}

void WICcLabel::setSize(const GRCpoint& size) {
  WICctrlBase::setSize(size);
  rewrap();
}

void WICcLabel::setFont(const GRCfont& other) {
  font_.assign(&other);
  rewrap();
}

void WICcLabel::setSpacing(int32_t letter, int32_t line) {
  letter_ = letter;
  line_ = line;
  rewrap();
}

void WICcLabel::setColors(uint32_t text, uint32_t background) {
  textColour_ = text;
  background_ = background;
}

void WICcLabel::setAlign(int32_t horizontal, int32_t vertical) {
  hAlign_ = horizontal;
  vAlign_ = vertical;
}

void WICcLabel::setSecondPrint(uint32_t colour, int32_t dx, int32_t dy) {
  secondColour_ = colour;
  secondX_ = dx;
  secondY_ = dy;
}

int32_t WICcLabel::letterSpacing() const {
  return letter_ != 0 ? letter_ : sixthOf(font_.charWidth(' '));
}

int32_t WICcLabel::lineSpacing() const { return line_ != 0 ? line_ : sixthOf(font_.height()); }

bool WICcLabel::configure(GRCtext& text) {
  text.setText(text_.get());
  text.setColors(textColour_, background_, 0);
  text.setFont(&font_, 0);
  text.setLetterSpacing(static_cast<uint16_t>(letterSpacing()));
  text.setLineSpacing(static_cast<int16_t>(lineSpacing()));
  return true;
}

GRCpoint WICcLabel::textSize() {
  GRCtext text;
  configure(text);
  GRCpoint measured = text.measure(nullptr, false, nullptr, 0);
  if (letter_ == 0) measured.x += font_.charWidth(' ');
  return measured;
}

void WICcLabel::rewrap() {
  const GRCpoint now = size();
  // wrapped_ changes only after a real wrap, so a size set before there is a valid font is still
  // wrapped when setFont() arrives.
  if (now == wrapped_ || !font_.isValid() || now.x == 0 || now.y == 0) return;
  GRCtext text;
  configure(text);
  text.wordWrap(now.x, text_.get());
  wrapped_ = now;
}

// With a font 30 high and both offsets 0, dx is 5 and dy is 2; a dx of 1 still gives a dy of 1.
GRCpoint WICcLabel::secondPrintOffset() const {
  const int32_t dx = secondX_ != 0 ? secondX_ : sixthOf(font_.height());
  const int32_t dy = secondY_ != 0 ? secondY_ : (dx / 2 < 1 ? 1 : dx / 2);
  return {dx, dy};
}

void WICcLabel::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (background_ != kGrcNoColour) {
    GRCboxF back(origin, size(), background_);
    display.draw(back);
  }
  if (!font_.isValid()) return;
  GRCtext text;
  configure(text);
  text.place(origin, size(), hAlign_, vAlign_);
  display.draw(text);
  if (secondX_ < 0) return;
  // The second print goes on top of the first, so it carries no background that would cover it.
  text.setColors(secondColour_, kGrcNoColour, 0);
  text.place(origin + secondPrintOffset(), size(), hAlign_, vAlign_);
  display.draw(text);
}
