/*
 * Paints a field holding a symbol followed by a text. setFont determines the gap between their
 * starting points, and draw derives the text's room from it.
 */
#include "widgets/WICcInfo1.h"

#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

void WICcInfo1::setText(const QNTastrc& text) {
  text_ = text;
  notify(kWicChanged, this);
}

void WICcInfo1::setColors(uint32_t background, uint32_t symbol, uint32_t text) {
  background_ = background;
  symbolColour_ = symbol;
  textColour_ = text;
}

void WICcInfo1::setFont(int32_t alignment, const GRCfont& other) {
  font_.assign(&other);
  if (alignment < 0) {
    hAlign_ = 0;
  } else if (alignment <= 2) {
    hAlign_ = alignment;
    // The font is assigned first because the symbol is measured with it; without a symbol the
    // previous gap remains.
    if (symbol_ != nullptr) gap_ = font_.textWidth(symbol_, 1);
  } else {
    hAlign_ = 0;
    // An argument of 12 means a gap of 12 pixels, with the text left-aligned.
    gap_ = alignment;
  }
}

void WICcInfo1::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (!font_.isValid()) return;
  const int32_t h = height;
  GRCroundrectF field(origin, size(), background_, 0);
  display.draw(field);
  GRCtext text;
  text.setFont(&font_, 0);
  if (symbol_ != nullptr && symbol_[0] != '\0') {
    text.setColors(symbolColour_, kGrcNoColour, 0);
    text.setText(symbol_);
    text.place(origin + GRCpoint(h / 2, 0), {0, h}, 0, 1);
    display.draw(text);
  }
  if (text_.isEmpty()) return;
  // Width 200, height 20 and gap 30 leave 150: the text starts at 40 and ends at 190, half a
  // height from either end of the field.
  const int32_t room = width - h - gap_;
  QNTastr shown = text_;
  font_.fitText(shown, 1, room, "...");
  text.setColors(textColour_, kGrcNoColour, 0);
  text.setText(shown.text());
  text.place(origin + GRCpoint(h / 2 + gap_, 0), {room, h}, hAlign_, 1);
  display.draw(text);
}
