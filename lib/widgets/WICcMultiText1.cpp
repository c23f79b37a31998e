/*
 * Gives the text list its look: frame, colours, highlight, arrows and cut texts. The base class's
 * draw() calls drawFrame() once and then drawItem() for the lines shown; drawItem() lets
 * decorated() settle the wording and the highlight before it paints. Both hooks take their colours
 * from the list's state, not from the single line.
 */
#include "widgets/WICcMultiText1.h"

#include <algorithm>

#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

namespace {

constexpr const char* kCutSuffix = "...";

bool isSet(const char* text) { return text != nullptr && text[0] != 0; }

}  // namespace

WICcMultiText1::WICcMultiText1() : highlight_(kGrcNoColour) { setMargins(2, 2); }

void WICcMultiText1::setTextColours(uint32_t idle, uint32_t focused, uint32_t editing) {
  textColours_[kIdle] = idle;
  textColours_[kFocused] = focused;
  textColours_[kEditing] = editing;
}

void WICcMultiText1::setArrows(const char* left, const char* right) {
  leftArrow_ = left;
  rightArrow_ = right;
}

void WICcMultiText1::setFrameShades(int32_t idle, int32_t focused, int32_t editing) {
  frameShades_[kIdle] = idle;
  frameShades_[kFocused] = focused;
  frameShades_[kEditing] = editing;
}

void WICcMultiText1::setText(const QNTastrc& text) {
  GRCtext measurer;
  measurer.setFont(&font_, 0);
  // A negative spacing is raised to 0 first, because the cast would turn -1 into 65535.
  measurer.setLetterSpacing(static_cast<uint16_t>(std::max(letterSpacing_, 0)));
  setWrappedText(text, measurer);
}

void WICcMultiText1::drawFrame(GRCdisplay& display, const GRCpoint& origin) {
  palette_.drawFrame(display, origin, size(), frameShade(state()));
  // The replacement text appears only while the list has no lines; the frame is painted either
  // way.
  if (count() > 0 || emptyText.isEmpty() || !font_.isValid()) return;
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(textColour(state()), kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(std::max(letterSpacing_, 0)));
  text.setText(emptyText.text());
  text.place(origin + GRCpoint(0, verticalMargin()), size(), 1, 0);
  display.draw(text);
}

// A selector highlights its line only while editing, whereas a longer list also marks the selected
// line when idle or focused. Arrows stay with the line saved when editing began, so they vanish as
// the user moves off it and return with it.
QNTastr WICcMultiText1::decorated(const Rec& item, int flags, bool& highlight) const {
  const bool editing = isEditing();
  const bool selector = visibleLines() == 1;
  const bool arrows = editing && (flags & kSavedLine) != 0;
  if (selector) {
    highlight = editing && (flags & kSelectedLine) != 0;
  } else {
    highlight = editing ? (flags & kSelectedLine) != 0 : flags != 0;
  }
  if (highlight_ == kGrcNoColour) highlight = false;
  if (!arrows) return item.text;
  QNTastr text;
  if (isSet(leftArrow_)) text += leftArrow_;
  text += item.text;
  if (isSet(rightArrow_)) text += rightArrow_;
  return text;
}

void WICcMultiText1::drawItem(GRCdisplay& display, const GRCpoint& linePosition,
                              const GRCpoint& lineSize, const Rec& item, int flags) {
  // Without a font a line has nothing to show, not even its highlight.
  if (!font_.isValid()) return;
  bool highlight = false;
  QNTastr shown = decorated(item, flags, highlight);
  if (highlight) {
    GRCroundrectF box(linePosition, lineSize, highlight_, 0);
    display.draw(box);
  }
  GRCpoint boxPosition = linePosition;
  GRCpoint boxSize = lineSize;
  if (textInset_ >= 0) {
    boxPosition.x += textInset_;
    // The width shrinks by the same amount, so the text still ends at the line's right edge: 100
    // pixels with an inset of 6 leave 94.
    boxSize.x -= textInset_;
  }
  // The arrows are already part of the text here, so they count towards the width. The highlight
  // is painted by now, which lets an empty item still show it.
  font_.fitText(shown, letterSpacing_, boxSize.x, kCutSuffix);
  if (shown.isEmpty()) return;
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(textColour(state()), kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(std::max(letterSpacing_, 0)));
  text.setText(shown.text());
  text.place(boxPosition, boxSize, textInset_ < 0 ? 1 : 0, 1);
  display.draw(text);
}
