/*
 * Turns the typed name, group and call type into a temporary buddy and either calls it or brings
 * up the buddy editor. onButton does all the work in one pass: it rejects an empty name, lets
 * makeBuddy apply the record's own checks, passes the result to the peers window, and only then
 * acts on which button was pressed. Nothing is stored in the phonebook here.
 */
#include "app/ui/calls/R7manualDial.h"

#include <string>

#include "app/common/Buddy.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// Positions in the call type items set by the constructor; makeBuddy takes the remaining item, 0,
// as RVCP.
constexpr int32_t kSipLine = 1;
constexpr int32_t kRtpLine = 2;

// Without a popup window the message is dropped, and the caller still stops.
void popup(R7sysifc* model, const QNTastrc& text) {
  if (model->popup != nullptr) model->popup->show(text, 0, 0);
}

}  // namespace

R7manualDial::R7manualDial(R7sysifc* model)
    : R7win(model), labelFont_(model->font("F9x5p")), entryFont_(model->font("F9x5m")) {
  setScrollbarWidth(kScrollbarWidth);

  Controls page;
  name = newTextEntry(entryFont_);
  name->setHint("(Enter name)");
  name->id = 83;
  addRow(page, 0, "Name or IP", name);
  group = newTextEntry(entryFont_);
  group->setText("public");
  group->setHint("(For RVCP calls)");
  group->id = 85;
  addRow(page, 1, "Group Name", group);
  callType = newSelector(labelFont_);
  callType->setItems(":RVCP two-way:SIP two-way:RTP push", nullptr);
  callType->id = 86;
  addRow(page, 2, "Call Type", callType);
  callButton = rowButton(page, 3, "Call !");
  addPage(page);
  addButton = rowButton(page, 0, "Add to Phonebook...");
  addPage(page);
  updateScrollbar();
}

void R7manualDial::addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control) {
  control->messageAgent = this;
  (void)addLabelledRow(page, rowRect(row), label, kLabelWidth, labelFont_, control);
}

WICcButton2* R7manualDial::rowButton(Controls& page, int32_t row, const char* caption) {
  WICcButton2* button = newButtonAt(caption, rowRect(row), labelFont_);
  button->setLetterSpacing(1);
  add(button, true, true);
  page.add(button);
  return button;
}

// The buddy is cleared first, so nothing from an earlier use survives. The group text is read for
// RVCP alone.
int R7manualDial::makeBuddy(Buddy& buddy) const {
  buddy.clear();
  switch (callType->selection()) {
    case kSipLine: return buddy.setSip(name->text());
    case kRtpLine: return buddy.setRtp(name->text());
    default: return buddy.setRvcp(name->text(), group->text());
  }
}

void R7manualDial::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event != 0 || (button != callButton && button != addButton)) return;
  // Tested ahead of makeBuddy so that an empty field gets a plain request instead of an error
  // number.
  if (name->text().isEmpty()) {
    popup(sysifc, "Please enter a device name!");
    return;
  }
  Buddy buddy;
  const int code = makeBuddy(buddy);
  if (code != 0) {
    QNTastr text("Invalid Address (error ");
    text += std::to_string(code).c_str();
    text += ")";
    popup(sysifc, text);
    return;
  }
  // Done for both buttons and before the focus moves, so that the entry is already handed over
  // when the editor window comes up.
  if (sysifc->peers != nullptr) sysifc->peers->loadEntry(buddy);
  if (button == callButton) {
    sysifc->call(buddy);
    focusControl(kStatusId);
  } else {
    focusControl(kEditBuddyId);
  }
}
