/*
 * Lets the user search the directory in two steps, first for groups and then for the devices of
 * one group. A button press sends the query with the mask, then empties the list; the answer comes
 * later through showGroups or showDevices, which fill and sort it. A picked group is passed to the
 * peers object, and setGroup must have named the group before devices are browsed. A picked device
 * goes from the Add button to the peers' entry editor, together with the group's password.
 */
#include "app/ui/calls/R7browse.h"

#include "app/common/PublicGroup.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcTextbox.h"
#include "widgets/WICkeyxlt.h"
#include "widgets/WICtapTable.h"

namespace {

constexpr uint32_t kEntryText[3] = {15, 0, 0};
constexpr int32_t kEntryShades[3] = {3, 12, 8};
constexpr GRCrect kListPlace{128, 0, 122, 64};
constexpr GRCrect kIndicatorPlace{250, 0, 6, 64};
constexpr const char* kWaiting = "Waiting for data...";
constexpr const char* kPressFind = "Press 'Find Groups'\nto query server";
constexpr const char* kPressBrowse = "Press 'Browse'\nto query server";
constexpr const char* kNoGroup = "?";
constexpr const char* kMaskHint = "(Optional mask)";
constexpr int32_t kTapTimeoutMs = 1000;
constexpr int32_t kFindHelp = 47;
constexpr int32_t kGroupListHelp = 93;
constexpr int32_t kMaskHelp = 91;
constexpr int32_t kPasswordHelp = 92;

// The windows' buttons: in their cell of the left column.
WICcButton2* cellButton(R7win& window, R7pageRows& rows, const char* caption, int32_t row,
                        int32_t helpId) {
  WICcButton2* button = window.newButton(rows.labelFont());
  button->setText(caption);
  rows.place(button, window.cellRect(false, row), helpId);
  return button;
}

// A free entry of the mask or the password in its cell of the left column.
WICcTextbox2* cellEntry(R7win& window, R7pageRows& rows, const char* hint, int32_t row,
                        int32_t helpId, bool masked) {
  auto* entry = new WICcTextbox2();
  entry->setFont(rows.entryFont());
  entry->setEditable(true);
  entry->setTextColors(kEntryText[0], kEntryText[1], kEntryText[2]);
  entry->setFrameShades(kEntryShades[0], kEntryShades[1], kEntryShades[2]);
  entry->setPalette(R7win::uiPalette());
  entry->keyTranslator = &WICxltTextEntry;
  (void)entry->tapTable().load(WICtapTable::defaultTable());
  entry->setTapTimeout(kTapTimeoutMs);
  entry->setHint(hint);
  entry->setMasked(masked);
  rows.place(entry, window.cellRect(false, row), helpId);
  return entry;
}

// The list of names right of the buttons; keys 2 to 9 jump alphabetically.
WICcMultiText1* nameList(R7win& window, R7pageRows& rows, WICintvalAgent* agent,
                         const char* emptyText, int32_t helpId) {
  auto* list = new WICcMultiText1();
  rows.styleList(*list, agent);
  list->keyTranslator = &WICxltListJump;
  list->setJumpAgent(&window.skipAgent);
  list->emptyText = emptyText;
  rows.place(list, kListPlace, helpId);
  return list;
}

// A query went out: the list empties, takes the focus and waits.
void awaitAnswer(WICcMultiText1& list) {
  list.clearItems();
  // Taking the focus now is what lets answered hand the knob to the list once the names are there.
  list.notify(kWicTakeFocus, &list);
  // Shown while the list has no items; answered puts the window's own prompt back, so an answer
  // without names does not leave the waiting text standing.
  list.emptyText = kWaiting;
}

// An answer is in: sorted, its empty text back, and the knob moves through it at once
// when the list has the focus.
void answered(WICcMultiText1& list, const ListComp& order, const char* emptyText) {
  list.notify(kWicChanged, &list);
  list.sort(order);
  list.emptyText = emptyText;
  // If the list is not in the focused state when the answer arrives, its cursor and editing state
  // are left alone, so the user is not pulled away from another control.
  if (list.state() == WICcMultilineBase::kFocused) {
    list.setSelection(0);
    list.setEditing(true);
  }
  list.updateIndicator();
}

bool isPublic(const QNTastrc& name) { return name.equals(QNTastrc(kPublicGroupName)); }

}  // namespace

bool ListCompGrps::less(const WICcMultiTxtBase::Rec& a, const WICcMultiTxtBase::Rec& b) const {
  if (isPublic(a.text)) return true;
  if (isPublic(b.text)) return false;
  // Neither name is the public group here, so the ordinary order without regard to case decides.
  return ListComp::less(a, b);
}

// Groups

R7browseGroups::R7browseGroups(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kContacts;
  R7pageRows rows(*this);
  findButton = cellButton(*this, rows, "Find Groups!", 0, kFindHelp);
  list = nameList(*this, rows, this, kPressFind, kGroupListHelp);
  mask = cellEntry(*this, rows, kMaskHint, 1, kMaskHelp, false);
  indicator = rows.listIndicator(*list, kIndicatorPlace);
}

void R7browseGroups::onButton(WICcButtonBase* button, int event) {
  // Released before any test, so the button comes back up even when the event starts no query.
  button->release();
  if (event == 1 || button != findButton) return;
  sysifc->browseGroups(mask->text());
  awaitAnswer(*list);
}

void R7browseGroups::showGroups(const std::vector<QNTastr>& names) {
  // Each answer replaces the whole list, unlike showDevices, which adds to what is there.
  list->clearItems();
  for (const QNTastr& name : names) list->addItem(name, 0, 0);
  answered(*list, ListCompGrps(), kPressFind);
}

void R7browseGroups::valueChanged(WICctrlBase* /*control*/, int /*tag*/, int /*oldValue*/,
                                  int newValue, int direction) {
  // Only a committed choice opens a group; moving through the list must not.
  if (direction != kWicCommitted) return;
  if (sysifc->peers != nullptr) sysifc->peers->browseGroup(list->itemText(newValue));
}

// Devices

R7browseDevices::R7browseDevices(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kBrowseGroups;
  R7pageRows rows(*this);
  // The caption is a placeholder until setGroup puts the group's name into it.
  browseButton = cellButton(*this, rows, kNoGroup, 0, R7pageRows::kNoHelp);
  browseButton->setLetterSpacing(1);
  list = nameList(*this, rows, this, kPressBrowse, R7pageRows::kNoHelp);
  addButton = cellButton(*this, rows, "Add...", 3, R7pageRows::kNoHelp);
  password = cellEntry(*this, rows, "(Optl group passwd)", 2, kPasswordHelp, true);
  mask = cellEntry(*this, rows, kMaskHint, 1, R7pageRows::kNoHelp, false);
  indicator = rows.listIndicator(*list, kIndicatorPlace);
}

void R7browseDevices::setGroup(const QNTastrc& name) {
  activate(this);
  browseOpen_ = false;  // until the browse button asks for this group's devices
  // The window keeps its own copy of the name; the caption, the query, the password lookup and the
  // new buddy all use this one.
  group = name;
  QNTastr caption("Browse '");
  caption += group;
  caption += "'";
  browseButton->setText(caption);
}

// Picks the password in a fixed order: the public group has its own, whatever was typed; otherwise
// the typed one wins; otherwise the peers object is asked for the one it has for this group.
// Without peers the result is empty. The public name is matched here without regard to case, while
// isPublic uses equals.
QNTastr R7browseDevices::groupPassword() const {
  if (group.compare(QNTastrc(kPublicGroupName), false) == 0) return publicGroupPassword();
  if (!password->text().isEmpty()) return password->text();
  return sysifc->peers != nullptr ? sysifc->peers->serverGroupPassword(group) : QNTastr();
}

// Builds a new entry from the device name, the current group and the password that applies at this
// moment. It is returned by value and the phonebook is not touched here.
Buddy R7browseDevices::buddyFor(const QNTastrc& deviceName) const {
  Buddy buddy;
  buddy.clear();
  (void)buddy.setRvcp(deviceName, group);
  buddy.setGroupPassword(groupPassword());
  return buddy;
}

void R7browseDevices::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event == 1) return;
  if (button == browseButton) {
    // Mask and password are read at the press, so later typing does not alter a query already
    // sent.
    sysifc->browseDevices(mask->text(), group, groupPassword());
    awaitAnswer(*list);
    browseOpen_ = true;
  } else if (button == addButton) {
    const QNTastr device = list->itemText(list->selection());
    // An empty text means there is no device to add, so the editor is not opened.
    if (device.isEmpty()) return;
    if (sysifc->peers != nullptr) sysifc->peers->editEntry(buddyFor(device));
  }
}

// Adds the names to those already listed, so an answer may come in several calls; the list is
// emptied when the query is sent. Names beyond kMaxDevices are dropped and counted: with room for
// 2 more, a call with 5 names adds 2 and returns 3.
int R7browseDevices::showDevices(const std::vector<QNTastr>& names) {
  int refused = 0;
  for (const QNTastr& name : names) {
    if (list->itemCount() >= kMaxDevices) {
      ++refused;
    } else {
      list->addItem(name, 0, 0);
    }
  }
  // Sorts the complete list again, names from earlier calls included.
  answered(*list, ListComp(), kPressBrowse);
  return refused;
}

void R7browseDevices::valueChanged(WICctrlBase* /*control*/, int /*tag*/, int /*oldValue*/,
                                   int /*newValue*/, int direction) {
  if (direction == kWicTentative) return;
  // Picking a device only moves the focus to the Add button. The selection stays in the list,
  // where onButton reads it when that button is pressed.
  addButton->notify(kWicTakeFocus, addButton);
}
