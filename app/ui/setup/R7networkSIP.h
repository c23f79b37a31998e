// The SIP page (window 19): the registrar's host name, user name, masked password,
// domain and port, each bound to its variable, and "Activate Settings!", which asks the
// SIP process to register again. A new registrar host name, typed or from the core,
// has the status window write its interface lines again.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarfString.h"
#include "app/ui/framework/R7win.h"

class WICcButton2;
class WICcTextbox2sv;

class R7networkSIP : public R7win, public QNTsvarfString::Agent, public WICvalueAgent<QNTastrc> {
 public:
  explicit R7networkSIP(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;
  // The host name's variable: once a new value is stored, the status window hears it.
  void onSvarSet(QNTsvarfString* variable, QNTastr* value) override;
  // The host name entry: a name the operator commits counts as a new value too.
  void valueChanged(WICctrlBase* control, const QNTastrc& text, int setByProgram) override;

  // The text of the registrar host name entry.
  QNTastr registrar() const;

  WICcTextbox2sv* host = nullptr;
  WICcButton2* activateButton = nullptr;
};
