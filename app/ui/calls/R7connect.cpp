/*
 * Shows the stored call history as a text list and turns the selected line back into a call or a
 * phonebook edit. The history in the system model is the record; the list is a copy, rebuilt whole
 * by reloadList once addEntry has stored a call, and its line numbers double as history indexes.
 * The buttons and the two keys end in the same callSelected and saveSelected, so a rule added
 * there holds for both routes.
 */
#include "app/ui/calls/R7connect.h"

#include "app/common/Buddy.h"
#include "app/common/CallHistoryBase.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr GRCrect kListRect{98, 0, 150, 64};
// Starts where the list ends, 98 + 150 = 248, so the two rectangles must change together.
constexpr GRCrect kIndicatorRect{248, 0, 8, 64};
// The buttons are the left cells less this much.
constexpr int32_t kButtonNarrowing = 30;
constexpr int32_t kTextInset = 5;
constexpr int32_t kMargin = 3;
constexpr uint32_t kHighlight = 8;
constexpr uint32_t kWhite = 15;
constexpr int16_t kTitleLineSpacing = -2;
// This gives 95, which ends the title's box 3 short of the list's left edge at 98.
constexpr int32_t kTitleBoxWidth = 245 - 150;

QNTastr itemText(const CallHistoryBase::R& record) {
  QNTastr text(record.direction != 0 ? "> " : "< ");
  text += record.nickname.isEmpty() ? record.uri() : record.nickname;
  return text;
}

}  // namespace

R7connect::R7connect(R7sysifc* model)
    : R7win(model), font_(model->font("F9x5p")), titleFont_(model->font("Tah08p")) {
  list = new WICcMultiText1();
  list->x = kListRect.x;
  list->y = kListRect.y;
  list->setFont(&font_);
  list->setTextColours(15, 0, 0);
  list->setFrameShades(3, 12, 15);
  list->setHighlightColour(kHighlight);
  list->setTextInset(kTextInset);
  list->setLetterSpacing(1);
  list->setMargins(kMargin, kMargin);
  list->setPalette(uiPalette());
  list->setArrows(nullptr, nullptr);
  list->keyTranslator = &WICxltSelector;
  list->setVisibleLines(0);
  list->setSize({kListRect.w, kListRect.h});
  add(list, true, true);

  clearButton = button("Clear List", 3);
  saveButton = button("Save Selected", 2);
  callButton = button("Call Selected", 1);

  indicator = new WICcScollIndic2(15, 10, 0);
  indicator->x = kIndicatorRect.x;
  indicator->y = kIndicatorRect.y;
  indicator->setSize({kIndicatorRect.w, kIndicatorRect.h});
  add(indicator, true, true);
  list->indicator = indicator;
}

WICcButton2* R7connect::button(const char* caption, int32_t row) {
  GRCrect cell = cellRect(false, row);
  cell.w -= kButtonNarrowing;
  WICcButton2* b = newButtonAt(caption, cell, font_);
  b->setLetterSpacing(1);
  add(b, true, true);
  return b;
}

void R7connect::draw(GRCdisplay& display, const GRCpoint& origin) {
  R7win::draw(display, origin);
  GRCtext title;
  title.setFont(&titleFont_, 0);
  title.setColors(kWhite, kTransparent, 0);
  title.setLineSpacing(kTitleLineSpacing);
  title.setText("History list:");
  title.place(origin, {kTitleBoxWidth, kScreenHeight}, 2, 0);
  display.draw(title);
}

void R7connect::onKey(WICkeyMsg& message, bool toAgent) {
  // Both keys are taken before R7win::onKey runs and are marked handled; a message already
  // handled, or one on its way to the agent, skips this and goes straight to the base class.
  if (!toAgent && !message.handled && keyTranslator != nullptr) {
    const int code = keyTranslator->translate(message);
    if (code == kKeyDial) {
      message.handled = true;
      callSelected();
      return;
    }
    if (code == kKeyPhonebook) {
      message.handled = true;
      saveSelected();
      return;
    }
  }
  R7win::onKey(message, toAgent);
}

void R7connect::reloadList() {
  list->clearItems();
  const CallHistoryBase& history = sysifc->history;
  // Line i must stay history.at(i): callSelected and saveSelected look the record up by line
  // number, so sorting or skipping a line here would make them act on another call.
  for (int i = 0; i < history.count(); ++i) list->addItem(itemText(*history.at(i)), 0, 0);
  if (list->state() == WICcMultilineBase::kFocused) {
    list->setSelection(0);
    list->setEditing(true);
  }
  list->notify(kWicChanged, list);
}

void R7connect::addEntry(bool outgoing, const QNTastrc& address) {
  Buddy peer;
  peer.clear();
  if (peer.parseUri(address) != 0) return;
  // A zero from add means no rebuild, so the list and its selection stay as they are.
  if (sysifc->history.add(peer, outgoing, true) != 0) reloadList();
}

void R7connect::callSelected() {
  const CallHistoryBase::R* record = sysifc->history.at(list->selection());
  // With no record at the selection, no call is made and this window stays in front.
  if (record == nullptr) return;
  sysifc->call(*record);
  focusControl(kStatusId);
}

void R7connect::saveSelected() {
  const CallHistoryBase::R* record = sysifc->history.at(list->selection());
  if (record == nullptr || sysifc->peers == nullptr) return;
  // The nickname is filled in on a copy, so the record in the history keeps its empty one.
  Buddy copy = *record;
  if (copy.nickname.isEmpty()) copy.nickname = copy.keyName();
  sysifc->peers->editEntry(copy);
}

void R7connect::onButton(WICcButtonBase* pressed, int event) {
  pressed->release();
  if (event != 0) return;
  if (pressed == callButton) {
    callSelected();
  } else if (pressed == saveButton) {
    saveSelected();
  } else if (pressed == clearButton) {
    (void)
        sysifc->history.clear();  // a file that cannot be written keeps the list empty all the same
    list->clearItems();
    list->setSelection(0);
  }
}
