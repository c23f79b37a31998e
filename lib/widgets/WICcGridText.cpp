/*
 * Stores text items and paints them as grid cells. Changes to the items also update the list
 * core's line count, which bounds what the base draw visits. That draw comes back through drawItem
 * to the five-argument drawCell, which can also be called directly.
 */
#include "widgets/WICcGridText.h"

#include <algorithm>

#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

void WICcGridText::clear() {
  items_.clear();
  setCount(0);
}

void WICcGridText::add(const Rec& record) {
  items_.add(record);
  setCount(items_.count());
}

void WICcGridText::draw(GRCdisplay& display, const GRCpoint& origin) {
  palette_.drawFrame(display, origin, size(), frameStyle_);
  WICcGridSizedBase::draw(display, origin);
}

void WICcGridText::drawItem(GRCdisplay& display, int32_t index, const GRCrect& cell, int flags) {
  // The flags pass unconverted because kSavedCell equals kCommitted and kSelectedCell equals
  // kSelected.
  drawCell(display, index, cell, flags);
}

void WICcGridText::drawCell(GRCdisplay& display, int32_t index, const GRCrect& cell, int state) {
  const Rec* item = items_.at(index);  // a negative index counts from the end
  if (item == nullptr) return;
  GRCrect box = cell;
  if (indent_ > 0) {
    // Only the text box shrinks: an indent of 10 in a 62 pixel cell leaves 52 for the text, while
    // the background still fills the cell.
    box.x += indent_;
    box.w -= indent_;
  }
  static constexpr uint32_t kIdleBackgrounds[] = {0, 3, 6};
  uint32_t ink = 15;
  // The parameter hides the method, hence this->; the clamp keeps the index inside the three
  // entries.
  uint32_t background = kIdleBackgrounds[std::clamp(this->state(), 0, 2)];
  if (state != 0) {
    ink = 0;
    // Selection wins over commitment: state 3 gives 15, state 1 gives 12.
    background = (state & kSelected) != 0 ? 15 : 12;
  }
  QNTastr shown = item->text;
  font_.fitText(shown, 1, box.w, "...");
  GRCroundrectF fill({0, 0}, cell.size(), background, 0);
  display.drawAt(fill, cell.position());
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(ink, kGrcNoColour, 0);
  text.setText(shown.text());
  text.place(box.position(), box.size(), indent_ < 0 ? 1 : 0, 1);
  display.draw(text);
}
