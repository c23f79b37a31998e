/*
 * Builds the contacts screen and turns its button presses into phonebook changes. refill() makes
 * one list row per buddy in sysifc->buddies and stores the buddy's id in the row; onButton() reads
 * that id back from the selected row. The sorted order on screen can therefore differ from the
 * model's order without an edit or removal hitting the wrong entry. Adding and editing are handed
 * to other windows through sysifc->peers, while a removal is done here and then passed on to the
 * phonebook window.
 */
#include "app/ui/calls/R7setupContacts.h"

#include "app/common/Buddy.h"
#include "app/common/BuddyProtocol.h"
#include "app/ui/calls/ListComp.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICkeyxlt.h"

namespace {

// List and indicator share the right half of the display: the list covers x 128 to 249 (128 + 122
// = 250), and the 6 pixel indicator starts at 250 and ends at the 256 pixel edge. A change of one
// width has to be matched in the other.
constexpr GRCrect kListRect{128, 0, 122, 64};
constexpr GRCrect kIndicatorRect{250, 0, 6, 64};
constexpr int32_t kTextInset = 5;
constexpr int32_t kMargin = 3;
constexpr uint32_t kHighlight = 8;

}  // namespace

// A protocol other than the two RVCP ones and SIP ends up with "rtp: ", so a newly added
// enumerator shows as RTP until it gets a case here. A SIP buddy "Studio" reads "sip: Studio".
QNTastr R7setupContacts::displayText(const Buddy& buddy) {
  switch (buddy.protocol) {
    case BuddyProtocol::kRVCP:
    case BuddyProtocol::kRVCPD: return buddy.nickname;
    default: break;
  }
  QNTastr text(buddy.protocol == BuddyProtocol::kSIP ? "sip: " : "rtp: ");
  text += buddy.nickname;
  return text;
}

R7setupContacts::R7setupContacts(R7sysifc* model) : R7win(model), font_(model->font("F9x5p")) {
  defaultId = kMainMenuId;

  browse = button("Browse TAVIX Server", 0, 43);
  browse->setLetterSpacing(1);

  list = new WICcMultiText1();
  list->x = kListRect.x;
  list->y = kListRect.y;
  list->setFont(&font_);
  list->setTextColours(15, 0, 0);
  list->setLetterSpacing(1);
  list->setTextInset(kTextInset);
  list->setHighlightColour(kHighlight);
  list->setArrows(nullptr, nullptr);
  list->setPalette(uiPalette());
  list->setFrameShades(3, 12, 15);
  list->setMargins(kMargin, kMargin);
  list->keyTranslator = &WICxltListJump;
  list->setJumpAgent(&skipAgent);
  list->setVisibleLines(0);
  list->setSize({kListRect.w, kListRect.h});
  list->id = 56;
  list->messageAgent = this;
  add(list, true, true);

  remove = button("Remove!", 3, 46);
  edit = button("Edit selected", 2, 45);
  manualAdd = button("Manual add", 1, 44);

  indicator = new WICcScollIndic2(15, 10, 0);
  indicator->x = kIndicatorRect.x;
  indicator->y = kIndicatorRect.y;
  indicator->setSize({kIndicatorRect.w, kIndicatorRect.h});
  add(indicator, true, true);
  list->indicator = indicator;
  list->updateIndicator();
}

WICcButton2* R7setupContacts::button(const char* caption, int32_t row, int32_t helpId) {
  WICcButton2* b = newButtonAt(caption, cellRect(false, row), font_);
  b->id = helpId;
  b->messageAgent = this;
  add(b, true, true);
  return b;
}

void R7setupContacts::refill() {
  list->clearItems();
  for (int i = 0; i < sysifc->buddies.count(); ++i) {
    const Buddy* buddy = sysifc->buddies.at(i);
    list->addItem(displayText(*buddy), buddy->id, 0);
  }
  list->sort(ListComp());
  list->notify(kWicChanged, list);
}

void R7setupContacts::onButton(WICcButtonBase* pressed, int event) {
  pressed->release();
  // The button is released whatever the event, but only event 0 goes on to an action.
  if (event != 0) return;
  R7windowPeers* peers = sysifc->peers;
  if (pressed == browse) {
    focusControl(kBrowseGroupsId);
  } else if (pressed == manualAdd) {
    if (peers != nullptr) peers->startNewEntry();
  } else if (pressed == edit) {
    const WICcMultiTxtBase::Rec* chosen = list->item(list->selection());
    if (chosen == nullptr) return;
    const Buddy* entry = sysifc->buddies.findById(chosen->flags);
    if (entry != nullptr && peers != nullptr) peers->editEntry(*entry);
  } else if (pressed == remove) {
    const WICcMultiTxtBase::Rec* chosen = list->item(list->selection());
    if (chosen == nullptr) return;
    (void)sysifc->removeBuddy(chosen->flags);  // an id no longer listed leaves nothing to do
    // The row goes after the model's entry, because chosen points to the list's own record and its
    // id is needed for removeBuddy() first.
    list->removeItem(list->selection());
    list->notify(kWicChanged, list);
    if (peers != nullptr) peers->rebuildPhonebook();
  }
}
