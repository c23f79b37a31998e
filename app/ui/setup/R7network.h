// The network setup page (window 7): on its first page the six buttons to the LAN, WAN,
// TL, SIP, WiFi and UMTS/EVDO pages and the router mode; on the second the RTP push
// receive port and the three codec reply options; on the third the multicast TTL and
// the web server's port. Every setting is bound to its system variable. Also the notice
// the interface pages show after asking for an interface restart, which names the
// streaming interface.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"

class WICcButton2;
class WICcMultiText1svS;

class R7network : public R7win, public WICintvalAgent {
 public:
  static constexpr int kHubButtons = 6;
  // The streaming interfaces' names (variable STREAMIFC), by index.
  static constexpr int kInterfaceCount = 4;
  static const char* const kInterfaceNames[kInterfaceCount];

  explicit R7network(R7sysifc* sysifc);

  void onButton(WICcButtonBase* button, int event) override;
  // The router-mode selector stores its value itself.
  void valueChanged(WICctrlBase* /*control*/, int /*tag*/, int /*oldValue*/, int /*newValue*/,
                    int /*direction*/) override {}

  // The name of a streaming interface; "" outside the table.
  static const char* interfaceName(int32_t index);

  // LAN, WAN, WiFi, UMTS/EVDO, TL, SIP.
  WICcButton2* hub[kHubButtons] = {};
  WICcMultiText1svS* routerMode = nullptr;
};

// The current streaming interface: the line of the setup menu's selector.
int32_t R7streamingInterface(const R7win& window);
// The notice after an interface restart, naming the streaming interface.
QNTastr R7restartNoticeText(int32_t streamingInterface);
// Shows it in the popup.
void R7showRestartNotice(R7win& window);
// The WiFi and UMTS/EVDO pages' activation: the network page comes up; when the
// interface is the streaming one it is restarted and the notice shown, otherwise the
// popup shows the other text and nothing is restarted.
void R7restartIfStreaming(R7win& window, int32_t interfaceIndex, const char* otherwise);
