// The call history window (window 8): the last calls, newest first, each with its
// direction ("> " outgoing, "< " incoming) and the peer's nickname or address. An entry
// is called again ("Call Selected" or the dial key), taken into the phonebook ("Save
// Selected" or the phonebook key), or the whole list cleared. The history itself is
// the system model's; this window records the calls the core's call states report and
// mirrors the list.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"

class WICcButton2;
class WICcMultiText1;
class WICcScollIndic2;

class R7connect : public R7win {
 public:
  static constexpr int32_t kStatusId = 2;
  static constexpr int32_t kEditBuddyId = 23;

  explicit R7connect(R7sysifc* model);
  ~R7connect() override = default;

  // The title left of the list.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // The dial and phonebook keys act on the entry under the cursor.
  void onKey(WICkeyMsg& message, bool toAgent) override;
  void onButton(WICcButtonBase* button, int event) override;

  // The list again from the history.
  void reloadList();
  // Records a call with the peer of the address text (an optional "rvcp:", "rvcpd:",
  // "sip:" or "rtp:" before it); an address that does not parse is not recorded.
  void addEntry(bool outgoing, const QNTastrc& address);
  // The entry under the cursor called again, then the status window.
  void callSelected();
  // The entry under the cursor in the buddy editor, its key name proposed as nickname.
  void saveSelected();

  WICcMultiText1* list = nullptr;
  WICcButton2* callButton = nullptr;
  WICcButton2* saveButton = nullptr;
  WICcButton2* clearButton = nullptr;
  WICcScollIndic2* indicator = nullptr;

 private:
  WICcButton2* button(const char* caption, int32_t row);

  GRCfont font_;
  GRCfont titleFont_;
};
