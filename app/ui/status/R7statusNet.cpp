// The status window's interface pages (3 to 6) and its version page (7).
#include <cstdio>
#include <string>

#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTlxIfcAddrs.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "app/common/MakerOui.h"
#include "app/common/QNFreadIoPort2.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "app/ui/status/R7status.h"
#include "graphics/CHfrontpanelR7.h"

namespace {

// These two numbers index kTitles, kHostInterfaces, the widget arrays and the status records
// alike, so the order of all of them has to stay the same.
constexpr int32_t kLan = 0;
constexpr int32_t kWan = 1;
constexpr int32_t kHalfWidth = 124;
constexpr int32_t kFullWidth = 249;
// The right column starts one pixel after the left one ends: 0 to 123 is the left cell, 124 stays
// free, and 125 + 124 = 249 matches the full width.
constexpr int32_t kRightX = 125;
constexpr int32_t kInfoHeight = 15;
// Title colours: normal, and the streaming interface's light field with black text.
constexpr uint32_t kNormal[3] = {5, 0, 15};
constexpr uint32_t kHighlight[3] = {12, 0, 0};

constexpr const char* kTitles[R7status::kInterfaces] = {"LAN", "WAN", "Wifi/WLAN", "EVDO/UMTS"};
// The host's interfaces of the LAN and WAN ports.
constexpr const char* kHostInterfaces[2] = {"eth0", "usb0"};
// Indexed by the board byte of the I/O port. Entry 0 also serves for bytes beyond the table.
constexpr const char* kBoardNames[] = {"unknown", "Analog", "AES/EBU"};
constexpr const char* kWanMacNotice =
    "The WAN interface MAC address is not configured. Please contact Varkon support!";

// The state texts of IfcStatus::evaluate.
QNTwordList& ifcStates() {
  // IfcStatus::evaluate's result picks the word, so the order here must follow its return values.
  // The list is built once, on the first call.
  static QNTwordList states(
      ":UP & RUNNING:Unknown Interface:No cable:Not present:No DHCP yet:Configuring...:No "
      "Gateway!:GW unreachable!:Invalid IP Address!:Multiple GWs!",
      0, -1);
  return states;
}

// Rows are 16 apart, so row 3 runs from y = 48 to 63. The full flag changes only the width, so it
// belongs with the left column; from the right one the cell would reach x = 374.
GRCrect cell(bool right, int32_t row, bool full = false) {
  return GRCrect(right ? kRightX : 0, row * (kInfoHeight + 1), full ? kFullWidth : kHalfWidth,
                 kInfoHeight);
}

}  // namespace

void R7status::buildInterfacePages() {
  for (int k = 0; k < kInterfaces; ++k) {
    Controls page;
    titleInfo[k] = newInfo(page, nullptr, cell(false, 0), kTitles[k], font_);
    stateInfo[k] = newInfo(page, nullptr, cell(true, 0), "status", font_);
    addressInfo[k] = newInfo(page, "IP", cell(false, 1), "IPv4", font_);
    gatewayInfo[k] = newInfo(page, "GW", cell(true, 1), "Gateway", font_);
    netmaskInfo[k] = newInfo(page, "Mask", cell(false, 2), "Mask", font_);
    macInfo[k] = newInfo(page, "MAC", cell(true, 2), "FF.FF.FF.FF.FF.FF", font_);
    // Stays "none" until setIfcStatus fills in the LAN and WAN rows; that method leaves the other
    // two alone.
    ipv6Info[k] = newInfo(page, "IPv6", cell(false, 3, true), "none", font_);
    closePage(page);
  }
}

void R7status::buildVersionPage() {
  QNTioPort2 board;
  (void)QNFreadIoPort2(board, kBoardPort);  // an unreadable port reads 0, 0
  // Without a panel link both bytes stay 0, and the hardware line shows them as 00.
  uint8_t panel0 = 0;
  uint8_t panel1 = 0;
  if (sysifc->panel != nullptr && sysifc->panel->link() != nullptr) {
    panel0 = sysifc->panel->link()->controllerId;
    panel1 = sysifc->panel->link()->panelId;
  }
  Controls page;
  nameInfo = newInfo(page, "Name", cell(false, 0, true), "unknown", font_);
  versionInfo = newInfo(page, "Version", cell(false, 1, true), "unknown", font_);
  hardwareInfo = newInfo(page, "Hardware", cell(false, 2, true),
                         hardwareLine(board.first, board.second, panel0, panel1).text(), font_);
  serialNumberInfo = newInfo(page, "S/N", cell(false, 3), nullptr, monoFont_);
  closePage(page);
  setStreamingIfc(0);
  recordsValid = false;
}

QNTastr R7status::hardwareLine(uint8_t board, uint8_t version, uint8_t panel0, uint8_t panel1) {
  // Board 1, version 2 and panel bytes 0 and 3 give "Analog 01/02/00/03 hex". Board 7 has no name
  // and gives "unknown", but its raw byte 07 still appears in the text.
  const char* name = board < 3 ? kBoardNames[board] : kBoardNames[0];
  char text[64];
  std::snprintf(text, sizeof text, "%s %02X/%02X/%02X/%02X hex", name, board, version, panel0,
                panel1);
  return QNTastr(text);
}

QNTastr R7status::ip6Text(const char* interfaceName) {
  return QNTastr(QNTlxIfcAddrs::ip6AddrOf(interfaceName).toText());
}

void R7status::setIfcStatus(const IfcStatus records[kInterfaces]) {
  // The IPv6 addresses are asked of the host itself, not taken from the records, and only with the
  // first report.
  if (!ipv6Shown) {
    ipv6Info[kLan]->setText(ip6Text(kHostInterfaces[kLan]));
    ipv6Info[kWan]->setText(ip6Text(kHostInterfaces[kWan]));
    ipv6Shown = true;
  }
  for (int k = 0; k < kInterfaces; ++k) interfaces[k] = records[k];
  // Must be set before the call below, which returns at once while no records are valid.
  recordsValid = true;
  updateNetworkTexts();
  lanIndicator->setState(interfaces[kLan].present != 0 ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
  wanIndicator->setState(interfaces[kWan].present != 0 ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
  checkWanVendor();
}

void R7status::checkWanVendor() {
  if (wanVendorTestMade) return;
  QNTmacAddr mac;
  mac.setU64(interfaces[kWan].mac);
  if (mac.isNull()) return;  // not known yet: a later report decides
  // Set before the check, so the notice comes at most once, however many reports follow.
  wanVendorTestMade = true;
  if (!hasMakerOui(mac) && sysifc->popup != nullptr) sysifc->popup->show(kWanMacNotice, 0, 0);
}

void R7status::updateNetworkTexts() {
  if (!recordsValid) return;
  // Without a peers object the unit counts as having no server; an installed callback then
  // overrides either result.
  bool noServer = sysifc->peers == nullptr || sysifc->peers->noServerConfigured();
  if (noServerConfigured) noServer = noServerConfigured();
  for (int k = 0; k < kInterfaces; ++k) {
    const IfcStatus& r = interfaces[k];
    QNTmacAddr mac;
    mac.setU64(r.mac);
    macInfo[k]->setText(mac.toText());
    addressInfo[k]->setText(QNTipv4ToText(r.address, nullptr));
    netmaskInfo[k]->setText(QNTipv4ToText(r.netmask, nullptr));
    gatewayInfo[k]->setText(QNTipv4ToText(r.gateway, nullptr));
    // Only the two wired ports carry the address mode in their title, for example "LAN - Static".
    if (k == kLan || k == kWan) {
      const std::string title = std::string(kTitles[k]) + (r.dhcp != 0 ? " - DHCP" : " - Static");
      titleInfo[k]->setText(title.c_str());
    }
    stateInfo[k]->setText(
        ifcStates().word(IfcStatus::evaluate(interfaces, k, noServer), "Unknown status"));
  }
}

// Going from 2 to 7 gives title 2 its normal colours back and stores -1, so nothing is
// highlighted. The old title must be repainted before streamingIfc is overwritten.
void R7status::setStreamingIfc(int32_t index) {
  if (index == streamingIfc) return;
  auto paint = [this](int32_t k, const uint32_t(&colours)[3]) {
    titleInfo[k]->setColors(colours[0], colours[1], colours[2]);
    titleInfo[k]->notify(kWicChanged, titleInfo[k]);
  };
  if (streamingIfc >= 0) paint(streamingIfc, kNormal);
  // A value outside the four titles highlights none.
  streamingIfc = index >= 0 && index < kInterfaces ? index : -1;
  if (streamingIfc >= 0) paint(streamingIfc, kHighlight);
}
