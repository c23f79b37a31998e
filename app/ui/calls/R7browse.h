// Browsing the directory server for a new phonebook entry. R7browseGroups (window 25)
// asks for the server's groups, optionally filtered by a mask, and lists them with
// "public" first; committing a group brings up R7browseDevices (window 26) for it,
// which asks for the group's devices (with the group's password) and hands the chosen
// one to the buddy editor as an RVCP entry of that group. The answers (messages 13 and
// 7) arrive through the core link at any time and fill the lists even while hidden.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/Buddy.h"
#include "app/ui/calls/ListComp.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICcMultiTxtBase.h"

class WICcButton2;
class WICcMultiText1;
class WICcScollIndic2;
class WICcTextbox2;

// As ListComp, but the group "public" (exact case) first.
class ListCompGrps : public ListComp {
 public:
  bool less(const WICcMultiTxtBase::Rec& a, const WICcMultiTxtBase::Rec& b) const override;
};

class R7browseGroups : public R7win, public WICintvalAgent {
 public:
  explicit R7browseGroups(R7sysifc* sysifc);

  // "Find Groups!": the query with the mask.
  void onButton(WICcButtonBase* button, int event) override;
  // A committed group opens the device browser for it.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;
  // The group names of a message 13.
  void showGroups(const std::vector<QNTastr>& names);

  WICcButton2* findButton = nullptr;
  WICcTextbox2* mask = nullptr;
  WICcMultiText1* list = nullptr;
  WICcScollIndic2* indicator = nullptr;
};

class R7browseDevices : public R7win, public WICintvalAgent {
 public:
  // The most devices the list takes from the answers of one query.
  static constexpr int32_t kMaxDevices = 256;

  explicit R7browseDevices(R7sysifc* sysifc);

  // The browse button sends the query, "Add..." opens the buddy editor.
  void onButton(WICcButtonBase* button, int event) override;
  // A committed or cancelled choice moves the focus to "Add...".
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;
  // The device names of a message 7, added to those of the same query while the list
  // holds fewer than kMaxDevices: the number of names it refused.
  int showDevices(const std::vector<QNTastr>& names);
  // Whether a query was sent for the group the browser is up for: only then do device
  // lists belong to it.
  bool browseOpen() const { return browseOpen_; }
  // Brings the browser up for a group.
  void setGroup(const QNTastrc& name);
  // The password sent for the group: the public group's own for "public" in any case,
  // else the entry's text, else the directory-server page's password when it names this
  // group, else none.
  QNTastr groupPassword() const;
  // The phonebook entry for a device of the group.
  Buddy buddyFor(const QNTastrc& deviceName) const;

  WICcButton2* browseButton = nullptr;
  WICcTextbox2* mask = nullptr;
  WICcMultiText1* list = nullptr;
  WICcButton2* addButton = nullptr;
  WICcScollIndic2* indicator = nullptr;
  QNTastr group;
  WICcTextbox2* password = nullptr;

 private:
  bool browseOpen_ = false;
};
