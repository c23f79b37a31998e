// The buddy editor (window 23): the fields of one phonebook entry on two pages (device
// name, group, call type and screen name; group password, panic-dial bit and redial
// mode) and two save buttons, one of which also copies the codec page's settings into
// the entry. A save is checked field by field; a refusal is told in the popup and
// leaves the phonebook and the editor as they were. The contacts page, manual dialling,
// the call history and the directory browser hand it the entry to edit.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

class Buddy;
class WICcButton2;
class WICcMultiText1;
class WICcTextbox2sv;

class R7editBuddy : public R7win {
 public:
  // ESC brings the contacts page back.
  static constexpr int32_t kContactsId = 22;
  static constexpr int32_t kLabelWidth = 128;
  // The editing id of a new entry.
  static constexpr int32_t kNewBuddy = -1;

  explicit R7editBuddy(R7sysifc* model);
  ~R7editBuddy() override = default;

  // The two save buttons.
  void onButton(WICcButtonBase* button, int event) override;

  // The fields from the buddy (its key name for an empty nickname); its id becomes the
  // editing id. The codec settings are not shown.
  void load(const Buddy& buddy);
  // load, then the first page and the editor on top.
  void edit(const Buddy& buddy);
  // A new entry: empty screen name, the public group's password, no panic bit and the
  // system's redial mode; the other fields keep what was shown last.
  void startNew();

  WICcTextbox2sv* deviceName = nullptr;
  WICcTextbox2sv* groupName = nullptr;
  WICcMultiText1* callType = nullptr;
  WICcTextbox2sv* screenName = nullptr;
  WICcTextbox2sv* groupPassword = nullptr;
  WICcMultiText1* panicBit = nullptr;
  WICcMultiText1* redialMode = nullptr;
  WICcButton2* save = nullptr;
  WICcButton2* saveWithCodec = nullptr;
  int32_t editingId = kNewBuddy;

 private:
  WICcTextbox2sv* entry(const char* hint);
  WICcMultiText1* selector(const char* items);
  void addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control);
  // The first page, its indicator and the editor on top.
  void bringUp();
  // The save's checks and the phonebook change: the popup text of a refusal, or empty.
  QNTastr saveEntry(bool withCodec);

  GRCfont labelFont_;
  GRCfont entryFont_;
};
