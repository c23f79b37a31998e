// The windows of the front panel whose screens are still to come. Each is a window with
// its id and default control that paints its background and offers the entry points the
// desktop and the core link call, doing nothing yet; a window leaves this file when its
// screen is built, and its line of the desktop's window table then makes the real one.
// The volume overlay never takes the focus and hides itself again on its timer, so that
// a headphone key leaves the keys with the window below.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/AESinfo.h"
#include "app/common/Buddy.h"
#include "app/common/IfcStatus.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/framework/R7win.h"
#include "widgets/QNTtlStrmMgrFile.h"
#include "widgets/WICtimer.h"

// A window without controls of its own: buttons never reach it.
class R7placeholderWin : public R7win {
 public:
  using R7win::R7win;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
};

class R7connect : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void addEntry(bool /*outgoing*/, const QNTastrc& /*peer*/) {}
  void reloadList() {}
};

class R7manualDial : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
};

class R7setupContacts : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  void refill() {}
};

class R7editBuddy : public R7placeholderWin {
 public:
  using R7placeholderWin::R7placeholderWin;
  // Opens the editor on a new entry.
  void edit(const Buddy& /*buddy*/) { activate(this); }
};
