// The manual dial window (window 29), which the dial key brings up from anywhere: a
// device name, host name or IP address and, for an RVCP call, a directory group typed
// with the keypad, and the call type. "Call !" calls the address, "Add to Phonebook..."
// hands it to the buddy editor; either only after the phonebook record's own rules
// accepted it. The entries keep their texts between uses.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

class Buddy;
class WICcButton2;
class WICcMultiText1;
class WICcTextbox2sv;

class R7manualDial : public R7win {
 public:
  static constexpr int32_t kLabelWidth = 70;
  static constexpr int32_t kStatusId = 2;
  static constexpr int32_t kEditBuddyId = 23;

  explicit R7manualDial(R7sysifc* model);
  ~R7manualDial() override = default;

  void onButton(WICcButtonBase* button, int event) override;

  // The address of the entries as a buddy: 0, or the buddy's error code.
  int makeBuddy(Buddy& buddy) const;

  WICcTextbox2sv* name = nullptr;
  WICcTextbox2sv* group = nullptr;
  WICcMultiText1* callType = nullptr;
  WICcButton2* callButton = nullptr;
  WICcButton2* addButton = nullptr;

 private:
  void addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control);
  WICcButton2* rowButton(Controls& page, int32_t row, const char* caption);

  GRCfont labelFont_;
  GRCfont entryFont_;
};
