/*
 * Builds the address page of one Ethernet port and restarts that port on request. The constructor
 * picks the port's row of kPorts, which supplies both the label prefix and the variables the
 * controls are bound to, so one class serves both ports. The controls write through their
 * variables, and the button only has to name the interface.
 */
#include "app/ui/setup/R7networkWired.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/setup/R7network.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

struct PortVariables {
  const char* prefix;
  int32_t dhcp, ip, mask, gateway, dns;
};

constexpr PortVariables kPorts[2] = {
    {"LAN ", QNNsysvar::ETH0DHCP, QNNsysvar::ETH0IP, QNNsysvar::ETH0MASK, QNNsysvar::ETH0GATEW,
     QNNsysvar::ETH0DNS},
    {"WAN ", QNNsysvar::ETH1DHCP, QNNsysvar::ETH1IP, QNNsysvar::ETH1MASK, QNNsysvar::ETH1GATEW,
     QNNsysvar::ETH1DNS},
};

}  // namespace

// An index other than 1 becomes 0, so the lookup in kPorts stays inside its two rows; 2, for
// example, gives the LAN port.
R7networkWired::R7networkWired(R7sysifc* model, int index)
    : R7win(model), interfaceIndex(index == 1 ? 1 : 0) {
  defaultId = R7windowId::kNetwork;
  setScrollbarWidth(kScrollbarWidth);
  const PortVariables& port = kPorts[interfaceIndex];
  R7pageRows rows(*this);
  auto labelled = [&](int32_t row, const char* label, WICctrlBase* control) {
    QNTastr text(port.prefix);
    text += label;
    rows.row(row, text, kLabelWidth, control);
  };
  // Binds each address field to its variable as it is made, so the rows below need only the
  // variable's number.
  auto address = [&](int32_t variable) {
    WICcIPnumber2sv* entry = newIPentry(rows.entryFont());
    (void)entry->attach(&sysifc->variables, variable, nullptr);
    return entry;
  };
  labelled(0, "DHCP", rows.selectorS(":Off:On", port.dhcp));
  labelled(1, "IP Address", address(port.ip));
  labelled(2, "Subnet Mask", address(port.mask));
  labelled(3, "Gateway IP", address(port.gateway));
  rows.closePage();
  labelled(0, "DNS Server IP", address(port.dns));
  activateButton = rows.button("Activate Settings!", rowRect(1));
  rows.closePage();
}

void R7networkWired::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  if (button != activateButton) return;
  // The index into kPorts is also the interface number passed on here, so the two orders must
  // agree.
  sysifc->restartInterface(static_cast<uint32_t>(interfaceIndex));
  focusControl(R7windowId::kNetwork);
  R7showRestartNotice(*this);
}
