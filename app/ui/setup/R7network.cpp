/*
 * Builds the page's rows through R7pageRows and binds the settings to their system variables at
 * construction, which leaves the hub buttons as the one thing handled on a click. A single table
 * supplies both the look of those buttons and the window that opens, matched by index. The free
 * functions serve the interface pages: they ask the window peers which interface is streaming,
 * then either restart it and show the notice, or show the caller's text.
 */
#include "app/ui/setup/R7network.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

// The position in kHub is also the position in R7network::hub, so a reordered table moves buttons
// and targets together. The cell comes from right (the column) and row; opens is the window id
// given to focusControl.
struct HubButton {
  const char* caption;
  bool right;
  int32_t row;
  int32_t helpId;
  int32_t opens;
};

// In focus order.
constexpr HubButton kHub[R7network::kHubButtons] = {
    {"WAN Interface", false, 0, 50, R7windowId::kWan},
    {"LAN Interface", true, 0, 51, R7windowId::kLan},
    {"Tessline", false, 1, 53, R7windowId::kTlnet},
    {"SIP Server", true, 1, 52, R7windowId::kSip},
    {"Wifi/WLAN", false, 2, 55, R7windowId::kWifi},
    {"UMTS/EVDO", true, 2, 54, R7windowId::kUmts},
};

constexpr const char* kDisabledEnabled = ":Disabled:Enabled";

}  // namespace

// The order is the numbering of the interfaces: the UMTS/EVDO page passes 3 for the last entry, so
// a new name must not shift the existing ones.
const char* const R7network::kInterfaceNames[kInterfaceCount] = {"LAN", "WAN", "Wifi/WLAN",
                                                                 "EVDO/UMTS"};

const char* R7network::interfaceName(int32_t index) {
  return index >= 0 && index < kInterfaceCount ? kInterfaceNames[index] : "";
}

R7network::R7network(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kSetupMenu;
  setScrollbarWidth(kScrollbarWidth);
  R7pageRows rows(*this);
  for (const HubButton& b : kHub) {
    // The loop variable is a reference into kHub, so the pointer difference is the table index; a
    // copy would break it.
    hub[&b - kHub] = rows.button(b.caption, cellRect(b.right, b.row), b.helpId);
  }
  routerMode = rows.selectorS(":Off:Between LAN & streamIfc", QNNsysvar::ROUTING);
  routerMode->WICcMultilineBase::agent = this;
  routerMode->tag = 0;
  // The buttons fill rows 0 to 2 in two columns, which leaves row 3. Row numbers start again at 0
  // after closePage.
  rows.row(3, "Router Mode", 90, routerMode, 49);
  rows.closePage();

  rows.row(0, "RTP Push Receive Port", 170,
           rows.numberEntry<WICcTextbox2svU>(QNNsysvar::PUSHPORT, 0, "(disabled)"), 58);
  rows.row(1, "G.722 reply at (port+1)", 180, rows.selectorU(kDisabledEnabled, QNNsysvar::RECIRTP1),
           59);
  rows.row(2, "Rcv codec reply at (port+2)", 180,
           rows.selectorU(kDisabledEnabled, QNNsysvar::RECIRTP2), 60);
  rows.row(3, "User codec reply at (port+3)", 180,
           rows.selectorU(kDisabledEnabled, QNNsysvar::RECIRTP3), 61);
  rows.closePage();

  rows.row(0, "Multicast TTL", 155, rows.numberEntry<WICcTextbox2svU>(QNNsysvar::MCASTTTL, 1, "1"),
           98);
  rows.row(1, "HTTP/Web Server Port", 155,
           rows.numberEntry<WICcTextbox2svS>(QNNsysvar::HTTPPORT, 80, "80"));
  rows.closePage();
}

// Event 1 is passed over; other events release the button before its window is looked up. A button
// that isn't in hub opens nothing.
void R7network::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  for (int i = 0; i < kHubButtons; ++i) {
    if (hub[i] == button) focusControl(kHub[i].opens);
  }
}

// Without window peers the answer is 0, the index of LAN.
int32_t R7streamingInterface(const R7win& window) {
  const R7windowPeers* peers = window.sysifc->peers;
  return peers != nullptr ? peers->streamingInterface() : 0;
}

QNTastr R7restartNoticeText(int32_t streamingInterface) {
  QNTastr text("Interface restarted - ");
  text += R7network::interfaceName(streamingInterface);
  text += " is the streaming interface, make sure this is correct!";
  return text;
}

void R7showRestartNotice(R7win& window) {
  if (window.sysifc->popup == nullptr) return;
  window.sysifc->popup->show(R7restartNoticeText(R7streamingInterface(window)), 0, 0);
}

// The network page comes up first in both cases. With 3 passed in and 3 streaming, the restart is
// requested even when there is no popup to show the notice; with 0 streaming, the caller's text is
// shown.
void R7restartIfStreaming(R7win& window, int32_t interfaceIndex, const char* otherwise) {
  window.focusControl(R7windowId::kNetwork);
  if (R7streamingInterface(window) == interfaceIndex) {
    window.sysifc->restartInterface(static_cast<uint32_t>(interfaceIndex));
    R7showRestartNotice(window);
  } else if (window.sysifc->popup != nullptr) {
    window.sysifc->popup->show(otherwise, 0, 0);
  }
}
