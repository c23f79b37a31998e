// The setup page of one Ethernet port, built twice: interface 0 the LAN port (window 9),
// interface 1 the WAN port (window 10). The DHCP switch and the static address, mask,
// gateway and DNS server, each bound to the port's variable, and "Activate Settings!",
// which asks the network configurator to restart the port with them.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

class WICcButton2;

class R7networkWired : public R7win {
 public:
  static constexpr int32_t kLabelWidth = 128;

  // interfaceIndex: 0 the LAN port, 1 the WAN port.
  R7networkWired(R7sysifc* sysifc, int interfaceIndex);

  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* activateButton = nullptr;
  const int interfaceIndex;
};
