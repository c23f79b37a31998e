/*
 * Lays out the mobile network settings on two pages, bound to their system variables, so edits
 * need no code here. The button applies them by restarting the interface, provided it is the one
 * streaming; otherwise the operator is told to change the streaming interface.
 */
#include "app/ui/setup/R7networkUMTS.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/setup/R7network.h"
#include "widgets/WICcButton.h"

namespace {

// Index of "EVDO/UMTS" in R7network::kInterfaceNames; the two must stay in step, as the restart
// depends on this match.
constexpr int32_t kUmtsInterface = 3;
constexpr const char* kChangeInterface =
    "Please change the 'Streaming Interface' to 'UMTS/EVDO' in the 'Setup' menu.";

}  // namespace

R7networkUMTS::R7networkUMTS(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kNetwork;
  setScrollbarWidth(kScrollbarWidth);
  R7pageRows rows(*this);
  rows.row(0, "Country", kLabelWidth, rows.selectorU(kCountries, QNNsysvar::UMTSCTRY));
  rows.row(1, "Protocol", kLabelWidth, rows.selectorU(":CDMA:GPRS", QNNsysvar::UMTSPROTO));
  rows.row(2, "Dial Number", kLabelWidth, rows.textEntry(QNNsysvar::UMTSDIALN));
  rows.row(3, "PIN Number", kLabelWidth, rows.textEntry(QNNsysvar::UMTSPIN, true));
  rows.closePage();
  rows.row(0, "Account Name", kLabelWidth, rows.textEntry(QNNsysvar::UMTSACCNAM));
  rows.row(1, "Account Password", kLabelWidth, rows.textEntry(QNNsysvar::UMTSACCPWD, true));
  rows.row(2, "Provider URL", kLabelWidth, rows.textEntry(QNNsysvar::UMTSACCURL));
  activateButton = rows.button("Activate Settings!", rowRect(3));
  rows.closePage();
}

void R7networkUMTS::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  if (button != activateButton) return;
  // This call also brings up the network page, so no separate focusControl is needed.
  R7restartIfStreaming(*this, kUmtsInterface, kChangeInterface);
}
