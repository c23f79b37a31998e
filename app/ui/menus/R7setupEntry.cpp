/*
 * Lays out the setup menu in two pages and connects it to the rest of the interface. The
 * constructor puts the streaming-interface row on top, then creates the buttons in table order,
 * handing the collected controls to a page whenever one is complete. A press is matched by pointer
 * to its table row, whose window is brought forward. A new selector value goes to the status
 * window through the peers.
 */
#include "app/ui/menus/R7setupEntry.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr int32_t kInterfaceHelp = 74;
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 136;
constexpr GRCpoint kHalf{112, 16};
constexpr GRCpoint kWhole{248, 16};

struct MenuButton {
  int page;
  const char* caption;
  int32_t x;
  int32_t y;
  GRCpoint size;
  int32_t id;     // also the help id
  int32_t opens;  // the window a press brings up
};

constexpr MenuButton kMenu[R7setupEntry::kButtons] = {
    {0, "Network", kLeft, 16, kHalf, 38, R7windowId::kNetwork},
    {0, "Audio Codec", kRight, 16, kHalf, 39, R7windowId::kCodec},
    {0, "System", kLeft, 32, kHalf, 42, R7windowId::kSystem},
    {0, "Software", kRight, 32, kHalf, 41, R7windowId::kSoftware},
    {0, "Setup Wizard", kLeft, 48, kHalf, 62, R7windowId::kWizard},
    {0, "TAVIX Server", kRight, 48, kHalf, 40, R7windowId::kTavixServer},
    {1, "Parallel Port Configuration", 0, 0, kWhole, 48, R7windowId::kParport},
};

struct Interface {
  const char* name;
  int32_t value;
};
// The second number is the value stored in STREAMIFC, and also the one handed to the status
// window.
constexpr Interface kInterfaces[] = {
    {"LAN Port", 0}, {"WAN Port", 1}, {"Wifi/WLAN", 2}, {"UMTS/EVDO", 3}};

}  // namespace

R7setupEntry::R7setupEntry(R7sysifc* model) : R7win(model), font_(model->font("F9x5p")) {
  // Must precede rowRect, which leaves out the indicator: 256 - 6 gives a row 250 wide. The
  // buttons end at 248 (136 + 112), so they stay clear of it as well.
  setScrollbarWidth(kScrollbarWidth);
  interfaceSelector = newSelectorS(font_);
  interfaceSelector->setArrows(nullptr, nullptr);
  interfaceSelector->keyTranslator = &WICxltList;
  for (const Interface& ifc : kInterfaces) interfaceSelector->addItem(ifc.name, 0, ifc.value);
  (void)interfaceSelector->attach(&sysifc->variables, QNNsysvar::STREAMIFC, nullptr);  // fresh
  interfaceSelector->setAgent(this);
  auto* row = new WICcCombined1(interfaceSelector, kLabelWidth);
  row->setLabel("Streaming Interface");
  row->setFont(font_);
  const GRCrect rowArea = rowRect(0);
  row->x = rowArea.x;
  row->y = rowArea.y;
  row->setSize({rowArea.w, rowArea.h});
  row->id = kInterfaceHelp;
  row->messageAgent = this;
  add(row, true, true);

  Controls page;
  page.add(row);
  for (int i = 0; i < kButtons; ++i) {
    const MenuButton& b = kMenu[i];
    // Relies on the page 0 entries standing first in the table, followed by the single page 1
    // entry. At i = 6 the list holds the row and six buttons; addPage takes them and empties the
    // list, so the last button starts the second page.
    if (b.page == 1 && page.count() > 0) addPage(page);
    buttons[i] = newButtonAt(b.caption, GRCrect(b.x, b.y, b.size.x, b.size.y), font_);
    buttons[i]->id = b.id;
    buttons[i]->messageAgent = this;
    add(buttons[i], true, true);
    page.add(buttons[i]);
  }
  addPage(page);
}

void R7setupEntry::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event != 0) return;
  for (int i = 0; i < kButtons; ++i) {
    if (buttons[i] == button) focusControl(kMenu[i].opens);
  }
}

void R7setupEntry::onSvarSet(QNTsvarfSlong* variable, int32_t* value) {
  // The agent call names the variable that was set; other variables and a null value change
  // nothing.
  if (variable != interfaceSelector || value == nullptr) return;
  if (sysifc->peers != nullptr) sysifc->peers->setStatusStreamingIfc(*value);
}
