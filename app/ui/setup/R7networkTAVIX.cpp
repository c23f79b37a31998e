/*
 * Two pages that work as a pair: the server page edits the unit's stored registration settings,
 * and the group page collects the data of a new group and hands it to the call engine. Entries on
 * the server page are bound to system variables, and changes to the server, device and group are
 * passed on to the other windows through valueChanged. The group page's entries are unbound and
 * are read when its button is pressed. Its button and its default window both lead back to the
 * server page.
 */
#include "app/ui/setup/R7networkTAVIX.h"

#include "app/common/DirectoryServer.h"
#include "app/common/PublicGroup.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

constexpr int32_t kServerLabelWidth = 100;
constexpr int32_t kPortLabelWidth = 155;
constexpr int32_t kDeviceHelp = 82;
constexpr int32_t kGroupHelp = 84;
constexpr int32_t kPasswordHelp = 88;
constexpr int32_t kVisibilityHelp = 89;
constexpr int32_t kPortHelp = 75;

// An entry with its first text, then bound to its variable (whose value replaces it).
WICcTextbox2sv* boundEntry(R7pageRows& rows, R7sysifc& model, int32_t variable, const char* first,
                           bool masked = false) {
  // The first text must be set before attach; set afterwards, it would overwrite the variable's
  // value in the entry. A null first text leaves the entry as created.
  WICcTextbox2sv* entry = rows.freeEntry(masked);
  if (first != nullptr) entry->setText(first);
  (void)entry->attach(&model.variables, variable, nullptr);
  return entry;
}

}  // namespace

R7networkTAVIXsrv::R7networkTAVIXsrv(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kSetupMenu;
  setScrollbarWidth(kScrollbarWidth);
  R7pageRows rows(*this);
  device = boundEntry(rows, *model, QNNsysvar::DEVNAME, nullptr);
  rows.row(0, "Device/Unit name", kLabelWidth, device, kDeviceHelp);
  // The group name and password start from the public group's pair, so the two defaults have to
  // stay matched.
  group = boundEntry(rows, *model, QNNsysvar::TAVIXGROUP, kPublicGroupName);
  rows.row(1, "Group name", kLabelWidth, group, kGroupHelp);
  password = boundEntry(rows, *model, QNNsysvar::TAVIXPASSWD, publicGroupPassword(), true);
  rows.row(2, "Group password", kLabelWidth, password, kPasswordHelp);
  rows.row(3, "Device Visibility", kLabelWidth,
           rows.selectorU(":Visible:Hidden", QNNsysvar::VISIBILITY), kVisibilityHelp);
  rows.closePage();

  server = boundEntry(rows, *model, QNNsysvar::TAVIXSERVER, kDefaultDirectoryServer);
  rows.row(0, "TAVIX Server Name", kServerLabelWidth, server);
  rows.row(1, "Listen Port (empty=default)", kPortLabelWidth,
           rows.numberEntry<WICcTextbox2svS>(QNNsysvar::TAVIXLISTEN, 0, "Default Port"), kPortHelp);
  activateButton = rows.button("Activate Settings!", rowRect(2));
  createGroupButton = rows.button("Create Group", rowRect(3));
  rows.closePage();

  // Agents after the first texts: only what the operator or the core enters is told.
  server->setAgent(this);
  device->setAgent(this);
  group->setAgent(this);
}

QNTastr R7networkTAVIXsrv::deviceName() const { return device->text(); }
QNTastr R7networkTAVIXsrv::serverName() const { return server->text(); }
QNTastr R7networkTAVIXsrv::groupName() const { return group->text(); }
QNTastr R7networkTAVIXsrv::groupPassword() const { return password->text(); }

// Creating a group merely opens the group page. Activating requests the registration first and
// then leaves for the setup menu.
void R7networkTAVIXsrv::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  if (button == createGroupButton) {
    focusControl(R7windowId::kTavixGroup);
  } else if (button == activateButton) {
    sysifc->registerAtServer();
    focusControl(R7windowId::kSetupMenu);
  }
}

// The setByProgram flag is ignored, so values from the core update the other windows just like
// typed ones. The password entry has no agent and isn't reported here.
void R7networkTAVIXsrv::valueChanged(WICctrlBase* control, const QNTastrc& text,
                                     int /*setByProgram*/) {
  if (control == server) {
    sysifc->serverSettingsChanged();
  } else if (control == device) {
    if (sysifc->peers != nullptr) sysifc->peers->setMenuDeviceName(text);
    // The name line needs both device and group. The changed half comes from text and the other
    // from its entry, so the line doesn't depend on whether the changed entry already holds its
    // new text.
    sysifc->setNameLine(text, group->text());
  } else if (control == group) {
    sysifc->setNameLine(device->text(), text);
  }
}

// These entries are not attached to variables: what is typed stays in the widgets until the button
// hands it over, and the unit's own group settings on the server page are not touched by it.
R7networkTAVIXgroup::R7networkTAVIXgroup(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kTavixServer;
  R7pageRows rows(*this);
  name = rows.freeEntry();
  rows.row(0, "Group Name", kLabelWidth, name);
  password = rows.freeEntry(true);
  rows.row(1, "Group Password", kLabelWidth, password);
  adminPassword = rows.freeEntry(true);
  rows.row(2, "Admin Password", kLabelWidth, adminPassword);
  createButton = rows.button("Create Group!", rowRect(3));
}

// The server page is brought up before the request is made, and the three texts are read from the
// entries after that switch.
void R7networkTAVIXgroup::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  button->release();
  if (button != createButton) return;
  focusControl(R7windowId::kTavixServer);
  sysifc->createGroup(name->text(), password->text(), adminPassword->text());
}
