// The unit's place on the directory server. R7networkTAVIXsrv (window 11) sets the
// device name, the group and its masked password, the visibility, the server and the
// listen port, asks for a new registration and opens the group creation page; the
// device name and group also make the main menu's title and the status window's
// "Name" line. R7networkTAVIXgroup (window 27) sends a new group's name, masked
// password and masked administrator password to the call engine.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"

class WICcButton2;
class WICcTextbox2sv;

class R7networkTAVIXsrv : public R7win, public WICvalueAgent<QNTastrc> {
 public:
  static constexpr int32_t kLabelWidth = 128;

  explicit R7networkTAVIXsrv(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;
  // A text entered in the server, device name or group entry, by the operator or from
  // the core.
  void valueChanged(WICctrlBase* control, const QNTastrc& text, int setByProgram) override;

  // The texts of the entries.
  QNTastr deviceName() const;
  QNTastr serverName() const;
  QNTastr groupName() const;
  QNTastr groupPassword() const;

  WICcTextbox2sv* server = nullptr;
  WICcButton2* activateButton = nullptr;
  WICcButton2* createGroupButton = nullptr;
  WICcTextbox2sv* device = nullptr;
  WICcTextbox2sv* group = nullptr;
  WICcTextbox2sv* password = nullptr;
};

class R7networkTAVIXgroup : public R7win {
 public:
  static constexpr int32_t kLabelWidth = 128;

  explicit R7networkTAVIXgroup(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* createButton = nullptr;
  WICcTextbox2sv* name = nullptr;
  WICcTextbox2sv* password = nullptr;
  WICcTextbox2sv* adminPassword = nullptr;
};
