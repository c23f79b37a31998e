// The setup menu: on its first page the streaming interface (bound to STREAMIFC) and
// the buttons to the network, codec, system, software, wizard and directory-server
// windows, on its second the parallel port. A button brings its window up; a new
// streaming interface moves the status window's marker at once.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"

class WICcButton2;
class WICcMultiText1svS;

class R7setupEntry : public R7win, public QNTsvarfSlong::Agent {
 public:
  static constexpr int kButtons = 7;
  // The label column of the streaming-interface row.
  static constexpr int32_t kLabelWidth = 136;

  explicit R7setupEntry(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;
  // The selector's variable: a new value moves the status window's interface marker.
  void onSvarSet(QNTsvarfSlong* variable, int32_t* value) override;

  WICcMultiText1svS* interfaceSelector = nullptr;
  WICcButton2* buttons[kButtons] = {};

 private:
  GRCfont font_;
};
