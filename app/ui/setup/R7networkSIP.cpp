/*
 * Binds the registrar's settings to their variables and watches the host name along two paths, one
 * from the stored variable and one from the operator's entry. Both paths end in
 * serverSettingsChanged. The button asks for a new registration and then returns to the network
 * page.
 */
#include "app/ui/setup/R7networkSIP.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

constexpr int32_t kLabelWidth = 115;
constexpr int32_t kPortLabelWidth = 155;
constexpr int32_t kPortHelp = 75;

}  // namespace

R7networkSIP::R7networkSIP(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kNetwork;
  setScrollbarWidth(kScrollbarWidth);
  R7pageRows rows(*this);
  host = rows.textEntry(QNNsysvar::SIPSERVER);
  // The entry is both a variable and a control, so it takes two agents: this one reports stores of
  // the variable, the next one reports entered text.
  host->QNTsvarfString::setAgent(this);
  host->setAgent(static_cast<WICvalueAgent<QNTastrc>*>(this));
  rows.row(0, "Registrar Hostname", kLabelWidth, host);
  rows.row(1, "Registrar User Name", kLabelWidth, rows.textEntry(QNNsysvar::SIPUSER));
  rows.row(2, "Registrar Password", kLabelWidth, rows.textEntry(QNNsysvar::SIPPASSWD, true));
  activateButton = rows.button("Activate Settings!", rowRect(3));
  rows.closePage();
  rows.row(0, "Domain/realm", kPortLabelWidth, rows.textEntry(QNNsysvar::SIPDOMAIN));
  rows.row(1, "SIP Port (empty=default)", kPortLabelWidth,
           rows.numberEntry<WICcTextbox2svU>(QNNsysvar::SIPPORT, 0, "Default Port"), kPortHelp);
  rows.closePage();
}

QNTastr R7networkSIP::registrar() const { return host->text(); }

void R7networkSIP::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  if (button != activateButton) return;
  sysifc->sipReregister();
  focusControl(R7windowId::kNetwork);
}

// A call that still carries a value is passed over; the null call is the one that counts as
// stored.
void R7networkSIP::onSvarSet(QNTsvarfString* variable, QNTastr* value) {
  if (variable != host || value != nullptr) return;
  sysifc->serverSettingsChanged();
}

// Texts set by the program are skipped here, since values from the core are reported through
// onSvarSet.
void R7networkSIP::valueChanged(WICctrlBase* control, const QNTastrc& /*text*/, int setByProgram) {
  if (control == host && setByProgram == 0) sysifc->serverSettingsChanged();
}
