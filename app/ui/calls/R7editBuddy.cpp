/*
 * Carries a phonebook entry into the two pages of fields and, on a save, builds a fresh record
 * from them and stores it. load fills the fields and sets editingId, startNew marks the entry as
 * new, and both edit and startNew end in bringUp. The save buttons go through saveEntry, whose
 * returned text decides the rest: an empty one leads to the contacts page and a refresh of the
 * peers window, any other goes to the popup. Selector positions serve as stored values, so the
 * item strings and the conversions in load and saveEntry must agree.
 */
#include "app/ui/calls/R7editBuddy.h"

#include <array>
#include <string>

#include "app/common/Buddy.h"
#include "app/common/BuddyErrors.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/PublicGroup.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// The order matters: kSipLine and kRtpLine are positions in this list, and item 0, RVCP, is what
// saveEntry treats as its default case.
constexpr const char* kCallTypes = ":RVCP two-way:SIP two-way:RTP push";
// The item number is stored unchanged as the panic value, from 0 for Disabled to 8 for Bit8.
constexpr const char* kPanicBits = ":Disabled:Bit1:Bit2:Bit3:Bit4:Bit5:Bit6:Bit7:Bit8";
// The item number is the stored redial value plus one: -1 is item 0, the global setting, 0 is Off
// and 1 is "3 times". load adds the one and saveEntry takes it off again.
constexpr const char* kRedialModes = ":Use global setting:Off:3 times:10 times:Forever";
constexpr const char* kHint = "(Enter name)";
constexpr int32_t kSipLine = 1;
constexpr int32_t kRtpLine = 2;

QNTastr withCode(const char* text, int code) {
  QNTastr out(text);
  out += std::to_string(code).c_str();
  return out;
}

}  // namespace

R7editBuddy::R7editBuddy(R7sysifc* model)
    : R7win(model), labelFont_(model->font("F9x5p")), entryFont_(model->font("F9x5m")) {
  defaultId = kContactsId;
  setScrollbarWidth(kScrollbarWidth);

  Controls page;
  deviceName = entry(kHint);
  deviceName->id = 83;
  addRow(page, 0, "Device Name", deviceName);
  groupName = entry(kHint);
  groupName->setText("public");
  groupName->id = 85;
  addRow(page, 1, "Group Name", groupName);
  callType = selector(kCallTypes);
  callType->id = 86;
  addRow(page, 2, "Call Type", callType);
  screenName = entry(kHint);
  screenName->id = 87;
  addRow(page, 3, "Screen Name", screenName);
  for (WICctrlBase* helped :
       {static_cast<WICctrlBase*>(deviceName), static_cast<WICctrlBase*>(groupName),
        static_cast<WICctrlBase*>(callType), static_cast<WICctrlBase*>(screenName)})
    helped->messageAgent = this;
  addPage(page);
  updateScrollbar();

  groupPassword = entry(nullptr);
  // Shown as one star a character, never in the clear.
  groupPassword->setMasked(true);
  addRow(page, 0, "Group Password", groupPassword);
  panicBit = selector(kPanicBits);
  addRow(page, 1, "Panic Dial Bit", panicBit);
  redialMode = selector(kRedialModes);
  addRow(page, 2, "Redial Mode", redialMode);
  save = newButtonAt("SAVE", cellRect(false, 3), labelFont_);
  save->id = 100;
  saveWithCodec = newButtonAt("SAVE with Codec", cellRect(true, 3), labelFont_);
  saveWithCodec->id = 101;
  for (WICcButton2* b : {save, saveWithCodec}) {
    b->messageAgent = this;
    add(b, true, true);
    page.add(b);
  }
  addPage(page);
  updateScrollbar();
}

WICcTextbox2sv* R7editBuddy::entry(const char* hint) {
  WICcTextbox2sv* e = newTextEntry(entryFont_);
  if (hint != nullptr) e->setHint(hint);
  return e;
}

WICcMultiText1* R7editBuddy::selector(const char* items) {
  WICcMultiText1* s = newSelector(labelFont_);
  s->setItems(items, nullptr);
  return s;
}

void R7editBuddy::addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control) {
  (void)addLabelledRow(page, rowRect(row), label, kLabelWidth, labelFont_, control);
}

void R7editBuddy::load(const Buddy& buddy) {
  // Decides what a later save does: a negative id adds an entry, any other updates the entry that
  // has it.
  editingId = buddy.id;
  deviceName->setText(buddy.name);
  groupName->setText(buddy.group);
  // Both RVCP kinds share item 0, and a protocol that is neither RVCP, RVCPD nor SIP is shown as
  // RTP push.
  switch (buddy.protocol) {
    case BuddyProtocol::kRVCP:
    case BuddyProtocol::kRVCPD: callType->setSelection(0); break;
    case BuddyProtocol::kSIP: callType->setSelection(kSipLine); break;
    default: callType->setSelection(kRtpLine); break;
  }
  screenName->setText(buddy.nickname.isEmpty() ? buddy.keyName() : buddy.nickname);
  groupPassword->setText(buddy.groupPassword);
  // A value outside the items leaves the selector where it was.
  panicBit->setSelection(buddy.panic);
  redialMode->setSelection(buddy.redial + 1);
}

void R7editBuddy::bringUp() {
  (void)showPage(0);
  updateScrollbar();
  focusControl(id);
}

void R7editBuddy::edit(const Buddy& buddy) {
  load(buddy);
  bringUp();
}

void R7editBuddy::startNew() {
  editingId = kNewBuddy;
  screenName->setText("");
  groupPassword->setText(publicGroupPassword());
  panicBit->setSelection(0);
  // Without a peers window the -1 selects item 0, "Use global setting"; a global mode of 0 selects
  // item 1, "Off".
  const int32_t global = sysifc->peers != nullptr ? sysifc->peers->globalRedialMode() : -1;
  // The global setting becomes the new entry's own, explicit one.
  redialMode->setSelection(global + 1);
  bringUp();
}

// The checks run in the order address, screen name, panic bit, and the first failure supplies the
// message. The phonebook is touched only after them, so a new check belongs before the add or
// update call.
QNTastr R7editBuddy::saveEntry(bool withCodec) {
  Buddy record;
  record.codecMode = -1;
  record.clear();
  const QNTastr name = deviceName->text();
  int code = 0;
  switch (callType->selection()) {
    case kSipLine: code = record.setSip(name); break;
    case kRtpLine: code = record.setRtp(name); break;
    default:
      code = record.setRvcp(name, groupName->text());
      // Set only once setRvcp has accepted the name and group; for SIP and RTP the password field
      // is not read.
      if (code == 0) record.setGroupPassword(groupPassword->text());
      break;
  }
  if (code != 0) return withCode("Cannot create buddy, error ", code);

  // Trimming comes before the test, so a name of spaces and tabs alone counts as missing.
  const QNTastr nickname = QNTastr::trimmed(screenName->text(), " \t");
  if (nickname.isEmpty()) return QNTastr("A screen name must be specified!");
  record.nickname = nickname;

  record.panic = panicBit->selection();
  const Buddy* holder = sysifc->buddies.findByPanic(record.panic);
  // An entry being edited may keep its own bit, since the holder found is then the entry itself. A
  // new entry has editingId -1, so a holder with a real id refuses it.
  if (holder != nullptr && holder->id != editingId) {
    QNTastr text("Panic dial bit already used by ");
    text += holder->nickname;
    return text;
  }

  if (withCodec && sysifc->peers != nullptr) {
    // The array's order is fixed by the five assignments below: mode, minimum and maximum bitrate,
    // then minimum and maximum decoder buffer.
    const std::array<int32_t, 5> codec = sysifc->peers->codecValues();
    record.codecMode = codec[0];
    record.minBitrate = codec[1];
    record.maxBitrate = codec[2];
    record.minDecoderBuffer = codec[3];
    record.maxDecoderBuffer = codec[4];
  }
  record.redial = redialMode->selection() - 1;

  if (editingId < 0) {
    code = sysifc->addBuddy(record);
  } else {
    // The record was built from scratch, so it needs the id of the entry it is to replace.
    record.id = editingId;
    code = sysifc->updateBuddy(record);
  }
  if (code == 0) return QNTastr();
  if (code == QNNbuddyError::kPeerExists) {
    // The clash is looked up with the refused record itself, so the message can give the screen
    // name of the entry in the way; if none is found, the error code is shown instead.
    const Buddy* existing = sysifc->buddies.at(sysifc->buddies.indexOf(record));
    if (existing == nullptr) return withCode("Device name already in list, error ", code);
    QNTastr text("Device name already in list, screen name '");
    text += existing->nickname;
    text += "'";
    return text;
  }
  if (code == QNNbuddyError::kAliasInUse) return QNTastr("Screen name already in list!");
  return withCode("Cannot add/update buddy, error ", code);
}

void R7editBuddy::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event != 0 || (button != save && button != saveWithCodec)) return;
  const QNTastr refusal = saveEntry(button == saveWithCodec);
  if (!refusal.isEmpty()) {
    if (sysifc->popup != nullptr) sysifc->popup->show(refusal, 0, 0);
    return;
  }
  // The focus moves before the null test, so a successful save leaves the editor even when there
  // is no peers window to refresh.
  focusControl(kContactsId);
  R7windowPeers* peers = sysifc->peers;
  if (peers == nullptr) return;
  peers->refillContacts();
  peers->rebuildPhonebook();
}
