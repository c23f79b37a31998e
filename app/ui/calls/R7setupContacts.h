// The contacts page (window 22): every phonebook entry in alphabetical order, with the
// keypad's letter keys jumping through the list, and the buttons that browse the
// directory server, add a buddy by hand, edit the selected one or remove it. Every
// change goes through the system model, which sends the whole phonebook to the core.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"
#include "widgets/WICcScollIndic2.h"

class Buddy;
class WICcButton2;
class WICcMultiText1;

class R7setupContacts : public R7win {
 public:
  // ESC brings the main menu back.
  static constexpr int32_t kMainMenuId = 6;
  static constexpr int32_t kBrowseGroupsId = 25;

  explicit R7setupContacts(R7sysifc* model);
  ~R7setupContacts() override = default;

  void onButton(WICcButtonBase* button, int event) override;
  // The list again from the phonebook, sorted.
  void refill();

  // The text of a buddy in the list: its nickname, with "sip: " or "rtp: " before it
  // for the SIP and RTP protocols.
  static QNTastr displayText(const Buddy& buddy);

  WICcMultiText1* list = nullptr;
  WICcButton2* browse = nullptr;
  WICcButton2* manualAdd = nullptr;
  WICcButton2* edit = nullptr;
  WICcButton2* remove = nullptr;
  WICcScollIndic2* indicator = nullptr;

 private:
  WICcButton2* button(const char* caption, int32_t row, int32_t helpId);

  GRCfont font_;
};
