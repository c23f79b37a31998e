// The software page (window 21): which bank runs, the versions both banks hold, and
// three actions sent at once: restart into the primary bank, into the secondary bank,
// and reset to factory defaults. A bank button takes the focus only while its bank
// holds a version.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"

class WICcButton2;

class R7setupSoftware : public R7win {
 public:
  static constexpr int32_t kId = 21;
  // ESC goes back to the setup menu.
  static constexpr int32_t kSetupMenuId = 3;

  explicit R7setupSoftware(R7sysifc* sysifc);
  ~R7setupSoftware() override = default;

  // Message 115: the versions of both banks and the running bank (0 primary).
  void setVersions(const QNTastrc& primary, const QNTastrc& secondary, uint32_t runningBank);
  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* title = nullptr;
  WICcButton2* primary = nullptr;
  WICcButton2* secondary = nullptr;
  WICcButton2* reset = nullptr;
};
