/*
 * Leads the user through numbered setup screens and turns the answers into one variable update for
 * the core. showStep tears down the current screen and lets buildStep make the next; a button
 * press reaches onButton, which turns it into a choice index, and onChoice saves the screen's
 * entries before it picks the following step. The answers outlive the screens, so a step shown
 * again is filled with what was entered before. Network and stream lists may arrive at any time
 * and are kept until their step is shown. The last question leads to apply, which sends the
 * message, takes over the values locally and restarts the affected interfaces.
 */
#include "app/ui/wizard/R7winWizard.h"

#include <string>
#include <utility>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/QNFreadIoPort2.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "app/ui/wizard/R7wizardLists.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcLabel.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"
#include "widgets/WICtapTable.h"

namespace {

// onButton releases the button on this event but takes no step, so one press does not advance the
// wizard twice.
constexpr int kEventReleased = 1;
constexpr int32_t kLabelColumn = 120;
constexpr int32_t kNarrowQuestion = 126;
constexpr int32_t kLineHeight = 32;
constexpr int32_t kTallHeight = 48;
constexpr int32_t kListTop = 11;
// The look of the wizard's own entries and lists.
constexpr uint32_t kEntryText[3] = {15, 0, 0};
constexpr int32_t kEntryShades[3] = {3, 12, 15};
constexpr uint32_t kHighlight = 8;

constexpr const char* kContinue = "Continue...";
constexpr const char* kExit = "Exit Wizard";
constexpr const char* kYes = "Yes";
constexpr const char* kNoNumbers = "No - I will provide IP numbers";

// The four address rows of an interface step, after the prefix.
constexpr const char* kAddressLabels[4] = {"IPaddress", "Netmask", "Gateway IP", "DNS Server IP"};
// The first index is 0 for LAN (ETH0) and 1 for WAN (ETH1). The columns follow kAddressLabels and
// the four values in answers.lan and answers.wan, so a change of order must be made in all of
// them.
constexpr int32_t kAddressVariables[2][4] = {
    {QNNsysvar::ETH0IP, QNNsysvar::ETH0MASK, QNNsysvar::ETH0GATEW, QNNsysvar::ETH0DNS},
    {QNNsysvar::ETH1IP, QNNsysvar::ETH1MASK, QNNsysvar::ETH1GATEW, QNNsysvar::ETH1DNS}};
constexpr const char* kUmtsLabels[5] = {"Dial Number", "PIN Number", "Account Name",
                                        "Account Password", "Provider URL"};
// Position i here, in kUmtsLabels, in kUmtsRows and in answers.umts means the same entry. Loading,
// showing and sending all rely on that.
constexpr int32_t kUmtsVariables[5] = {QNNsysvar::UMTSDIALN, QNNsysvar::UMTSPIN,
                                       QNNsysvar::UMTSACCNAM, QNNsysvar::UMTSACCPWD,
                                       QNNsysvar::UMTSACCURL};
// The rows of the UMTS entries: four on the second page, the URL on the third.
constexpr int32_t kUmtsRows[5] = {0, 1, 2, 3, 0};
constexpr const char* kSipLabels[3] = {"Server IP or name", "User name", "Password"};
// Server and user name stand below the question on the first page, the password at the top of the
// second.
constexpr int32_t kSipRows[3] = {2, 3, 0};

// The interface bit of the restart mask.
constexpr uint32_t bitOf(int32_t interface) { return 1u << interface; }

void putSlong(QNTudpcommMsg& message, int32_t id, int32_t value) {
  const QNTsvarSlong item(id, nullptr, value);
  item.encode(message);
}

void putUlong(QNTudpcommMsg& message, int32_t id, uint32_t value) {
  const QNTsvarUlong item(id, nullptr, value);
  item.encode(message);
}

void putText(QNTudpcommMsg& message, int32_t id, const QNTastr& value) {
  QNTsvarString item(id, nullptr);
  (void)item.set(value);
  item.encode(message);
}

// A template because the text entries and the stream number selector are styled alike but are used
// here through their own types.
template <class Entry>
void styleEntry(Entry* entry) {
  entry->setTextColors(kEntryText[0], kEntryText[1], kEntryText[2]);
  entry->setPalette(R7win::uiPalette());
  entry->setFrameShades(kEntryShades[0], kEntryShades[1], kEntryShades[2]);
}

// focusedText is the one colour that differs between the callers: 0 for the network list, 15 for
// the stream list.
template <class List>
void styleList(List* list, const GRCfont& font, uint32_t focusedText) {
  list->setFont(&font);
  list->setTextInset(5);
  list->setLetterSpacing(1);
  list->setTextColours(15, focusedText, 0);
  list->setHighlightColour(kHighlight);
  list->setPalette(R7win::uiPalette());
  list->setFrameShades(kEntryShades[0], kEntryShades[1], kEntryShades[2]);
  list->keyTranslator = &WICxltSelector;
  list->setMargins(3, 3);
}

}  // namespace

// showStep(0) has to come last, because building a screen uses the fonts set above. It does
// nothing if step already equals 0, so the member must start with another value.
R7winWizard::R7winWizard(R7sysifc* model) : R7win(model) {
  id = kId;
  setScrollbarWidth(kScrollbarWidth);
  defaultId = R7winId::kMainMenu;
  labelFont_ = model->font("F9x5p");
  entryFont_ = model->font("F9x5m");
  QNTioPort2 board;
  (void)QNFreadIoPort2(board, kBoardIdPort);  // both bytes stay 0 without port access
  // Decides whether step 2 offers the AES/EBU connector; a port that cannot be read therefore
  // hides that choice.
  aesHardware = board.first == kAesBoardType;
  showStep(0);
}

R7winWizard::~R7winWizard() {
  // The window's controls go first, while the window still stands.
  removeAll(false);
}

bool R7winWizard::setFocus(bool on) {
  // Setup counts as done as soon as the wizard gets the focus, not when the answers are applied.
  if (on) (void)sysifc->setupDone.setValue(1);
  return true;
}

void R7winWizard::onKey(WICkeyMsg& message, bool toAgent) {
  // A key can press a button whose handler replaces the whole screen, including that button. While
  // the depth is above 0, clearStep only parks the old controls in retired_; they are deleted when
  // the outermost onKey returns, so nested calls never free a control that is still handling its
  // key.
  ++keyDepth_;
  R7win::onKey(message, toAgent);
  if (--keyDepth_ == 0) retired_.clear();
}

// Steps

void R7winWizard::showStep(int32_t n) {
  // Asking for the current step keeps the screen and what has been typed into it.
  if (n == step) return;
  clearStep();
  // Some steps set the scrollbar width to 0, so the normal width is restored before each build.
  setScrollbarWidth(kScrollbarWidth);
  step = n;
  buildStep(n);
}

void R7winWizard::clearStep() {
  // The controls leave the window now and are deleted once no key of theirs is running.
  removeAll(false);
  // Ownership moves to retired_ rather than ending here, so a control that is still running its
  // key handler survives. Outside of key handling the depth is 0 and the controls are deleted two
  // lines below.
  for (auto& control : controls_) retired_.push_back(std::move(control));
  controls_.clear();
  if (keyDepth_ == 0) retired_.clear();
  pages.clear();
  currentPage = -1;
  fullRedraw = true;
  // All these pointers refer to controls that are on their way out. They must be null before the
  // next build, since each step sets only its own, and onButton, setNetworks and setStreams test
  // them.
  exitButton = nullptr;
  for (auto*& b : choices) b = nullptr;
  for (auto*& e : addressEntries) e = nullptr;
  for (auto*& e : umtsEntries) e = nullptr;
  for (auto*& e : sipEntries) e = nullptr;
  networkList = nullptr;
  keyEntry = nullptr;
  countrySelector = nullptr;
  protocolSelector = nullptr;
  transmitEntry = nullptr;
  receiveList = nullptr;
  nameEntry = nullptr;
}

// controls_ owns the control from here on and the window only gets the raw pointer. A control has
// to be taken once only, or it would be deleted twice.
void R7winWizard::take(WICctrlBase* control) {
  controls_.emplace_back(control);
  add(control, false, true);
}

// The label goes to the window but not to a page. The first page's controls start at row 2 beneath
// it, or at row 3 below a tall question, while later pages use the rows from 0 on.
void R7winWizard::question(const char* text, int32_t height, int32_t width) {
  auto* label = new WICcLabel(text);
  label->x = 0;
  label->y = 0;
  label->setFont(labelFont_);
  label->setColors(15, 0);
  label->setSize({width, height});
  take(label);
}

WICcButtonBase* R7winWizard::button(const char* caption, const GRCrect& area, Controls& page) {
  WICcButton2* b = newButtonAt(caption, area, labelFont_);
  take(b);
  page.add(b);
  return b;
}

// onButton recognises Exit by comparing with exitButton, so a step can have only one. The id and
// the agent are for its help text.
WICcButtonBase* R7winWizard::exitAt(int32_t row, Controls& page) {
  exitButton = button(kExit, rowRect(row), page);
  exitButton->id = kExitHelp;
  exitButton->messageAgent = this;
  return exitButton;
}

void R7winWizard::closePage(Controls& page) {
  addPage(page);
  updateScrollbar();
}

// Only the combined control is taken and put on the page. The inner control is reached through the
// pointer the caller keeps, which is how readEntries gets its value later.
void R7winWizard::labelledRow(const char* label, WICctrlBase* control, int32_t row,
                              Controls& page) {
  auto* combined = new WICcCombined1(control, kLabelColumn);
  combined->setLabel(label);
  combined->setFont(labelFont_);
  const GRCrect r = rowRect(row);
  combined->x = r.x;
  combined->y = r.y;
  combined->setSize({r.w, r.h});
  take(combined);
  page.add(combined);
}

WICcTextbox2sv* R7winWizard::textRow(const char* label, const QNTastr& text, int32_t row,
                                     Controls& page) {
  WICcTextbox2sv* entry = newTextEntry(entryFont_);
  entry->setText(text);
  labelledRow(label, entry, row, page);
  return entry;
}

// An entry without a label has no wrapper, so it is styled, placed and taken here itself.
WICcTextbox2sv* R7winWizard::plainEntry(const QNTastr& text, const char* hint, int32_t row,
                                        Controls& page) {
  WICcTextbox2sv* entry = newTextEntry(entryFont_);
  styleEntry(entry);
  entry->setText(text);
  entry->setHint(hint);
  const GRCrect r = rowRect(row);
  entry->x = r.x;
  entry->y = r.y;
  entry->setSize({r.w, r.h});
  take(entry);
  page.add(entry);
  return entry;
}

// The answer is stored as a line index into items, so the order of the lines is part of the stored
// value's meaning.
WICcMultiText1svU* R7winWizard::selectorRow(const char* label, const char* items, uint32_t line,
                                            int32_t row, Controls& page) {
  WICcMultiText1svU* selector = newSelectorU(labelFont_);
  selector->setItems(items, nullptr);
  selector->setSelection(static_cast<int32_t>(line));
  labelledRow(label, selector, row, page);
  return selector;
}

// Yes is choice 0 and No is choice 1, whatever its caption; onChoice relies on this when it stores
// index == 0 as the answer. Exit follows on a second page and is not a choice.
void R7winWizard::yesNoStep(const char* text, const char* no) {
  Controls page;
  question(text, kLineHeight);
  choices[0] = button(kYes, rowRect(2), page);
  choices[1] = button(no, rowRect(3), page);
  closePage(page);
  exitAt(0, page);
  closePage(page);
}

// The case numbers are shared with readEntries and onChoice, so a step added or moved here must be
// changed there too. Steps with a method of their own build their own pages and leave the local
// one unused.
void R7winWizard::buildStep(int32_t n) {
  Controls page;
  switch (n) {
    case 0: {
      question("Welcome to the Setup Wizard!\nPress '1' to get more information.", kTallHeight);
      // Not entered in choices, so the press arrives as index -1; step 0 goes on to step 1
      // whatever the index.
      WICcButtonBase* go = button(kContinue, rowRect(3), page);
      go->id = kWelcomeHelp;
      go->messageAgent = this;
      break;
    }
    case 1:
      question(
          "What will be the network streaming interface used to exchange the (usually) "
          "encoded audio with the distant peer?",
          kLineHeight);
      // onChoice turns these positions into the interface: 0 WAN, 1 Wifi, 2 UMTS and the rest LAN.
      choices[0] = button("Wired WAN connector", rowRect(2), page);
      choices[1] = button("Wifi/WLAN USB stick", rowRect(3), page);
      closePage(page);
      choices[2] = button("UMTS/EVDO USB stick", rowRect(0), page);
      choices[3] = button("Wired LAN/Tessline connector", rowRect(1), page);
      exitAt(2, page);
      closePage(page);
      break;
    case 2:
      question("How do you get audio to/from the Orvane?", kLineHeight);
      choices[0] = button("Analog XLR connectors", rowRect(2), page);
      choices[1] = button("Tessline IP-audio", rowRect(3), page);
      choices[1]->id = kTlAudioHelp;
      choices[1]->messageAgent = this;
      closePage(page);
      // Without AES hardware choices[2] stays null, so index 2 cannot occur, and Exit moves up to
      // row 0 to leave no gap.
      if (aesHardware) choices[2] = button("AES/EBU XLR connector", rowRect(0), page);
      exitAt(aesHardware ? 1 : 0, page);
      closePage(page);
      break;
    case 3:
      yesNoStep(
          "Do you want to register the Orvane with a SIP (session initiation protocol) server?",
          "No");
      break;
    case 4:
      yesNoStep("Do you want to access the unit's web interface thru the LAN Eth connector?", "No");
      break;
    case 5: yesNoStep("Is the LAN Eth interface configured using DHCP?", kNoNumbers); break;
    case 6: interfaceStep(false); break;
    case 7: yesNoStep("Is the WAN Eth interface configured using DHCP?", kNoNumbers); break;
    case 8: interfaceStep(true); break;
    case 9: networkStep(); break;
    case 10: {
      // The name was stored by readEntries when step 9 was left. With no network chosen the step
      // still appears, with a text that says so.
      const std::string text =
          answers.wifiName.isEmpty()
              ? std::string("No WiFi network selected!")
              : "Enter password for '" + std::string(answers.wifiName.text()) + "':";
      question(text.c_str(), kLineHeight);
      keyEntry = plainEntry(answers.wifiKey, "(password)", 2, page);
      keyEntry->setMasked(true);
      button(kContinue, rowRect(3), page);
      closePage(page);
      exitAt(0, page);
      closePage(page);
      break;
    }
    case 11: umtsStep(); break;
    case 12: transmitStep(); break;
    case 13: receiveStep(); break;
    case 14: sipStep(); break;
    case 15: nameStep(); break;
    case kEndStep:
      // The closing screen has a single page and no Exit button; its OK leads back to the main
      // menu.
      setScrollbarWidth(0);
      question(
          "You can go back to the wizard any time by selecting 'Setup Wizard' in the Setup "
          "menu page!",
          kTallHeight);
      button("OK", rowRect(3), page);
      break;
    default: break;
  }
}

void R7winWizard::interfaceStep(bool wan) {
  const std::string prefix = wan ? "WAN " : "LAN ";
  const uint32_t* values = wan ? answers.wan : answers.lan;
  question(("Please enter " + prefix + "interface parameters:").c_str(), kLineHeight);
  Controls page;
  for (int i = 0; i < 4; ++i) {
    WICcIPnumber2sv* entry = newIPentry(entryFont_);
    entry->setValue(values[i]);
    addressEntries[i] = entry;
    // Address and netmask (i = 0, 1) go to rows 2 and 3 below the question; gateway and DNS (i =
    // 2, 3) go to rows 0 and 1 of the next page, which starts after i = 1.
    labelledRow((prefix + kAddressLabels[i]).c_str(), entry, i < 2 ? i + 2 : i - 2, page);
    if (i == 1) closePage(page);
  }
  button(kContinue, rowRect(2), page);
  exitAt(3, page);
  closePage(page);
}

void R7winWizard::networkStep() {
  // This screen has one fixed layout and no pages, so it needs no scrollbar; the list takes 250
  // pixels and its own indicator the 6 beside it.
  setScrollbarWidth(0);
  question("(Re-)Insert WiFi stick and select network:", kListTop);
  auto* list = new SSIDlist2();
  styleList(list, labelFont_, 0);
  list->x = 0;
  list->y = kListTop;
  list->setSize({250, 37});
  list->setVisibleLines(0);
  take(list);
  auto* indicator = new WICcScollIndic2(15, 10, 0);
  indicator->x = 250;
  indicator->y = kListTop;
  indicator->setSize({6, 37});
  take(indicator);
  list->indicator = indicator;
  list->updateIndicator();
  networkList = list;
  // The list is filled first, so that the name chosen earlier can be found among its lines.
  list->fill(networks);
  list->selectName(answers.wifiName);
  // The button helper wants a page, but this one is never added. The button itself lives on in
  // controls_.
  Controls none;
  button(kContinue, rowRect(3), none);
}

void R7winWizard::umtsStep() {
  question("Please enter UMTS/EVDO parameters:", kLineHeight);
  Controls page;
  countrySelector = selectorRow("Country", kUmtsCountries, answers.umtsCountry, 2, page);
  protocolSelector = selectorRow("Protocol", kUmtsProtocols, answers.umtsProtocol, 3, page);
  closePage(page);
  // The first four entries fill rows 0 to 3 of the second page. After i = 3 that page is closed,
  // and the URL opens the third one together with Continue and Exit.
  for (int i = 0; i < 5; ++i) {
    umtsEntries[i] = textRow(kUmtsLabels[i], answers.umts[i], kUmtsRows[i], page);
    umtsEntries[i]->setHint("(optional)");
    if (i == 3) closePage(page);
  }
  // Entries 1 and 3 are the PIN and the account password, by their place in kUmtsLabels.
  umtsEntries[1]->setMasked(true);
  umtsEntries[3]->setMasked(true);
  button(kContinue, rowRect(2), page);
  exitAt(3, page);
  closePage(page);
}

void R7winWizard::transmitStep() {
  question("Enter the Tessline stream number for the decoded audio from the Orvane:", kLineHeight);
  Controls page;
  auto* entry = new TLxmtSelect2();
  entry->setFont(entryFont_);
  entry->setEditable(true);
  // 0 stands for no stream and is shown as an empty text, which lets the "(none)" hint appear.
  // readEntries turns an empty or unreadable entry back into 0.
  entry->setText(answers.tlTransmit == 0 ? QNTastr() : QNTastr::fromInt64(answers.tlTransmit));
  entry->setPrefix("#");
  entry->setHint("(none)");
  entry->setLetterSpacing(1);
  styleEntry(entry);
  entry->keyTranslator = &WICxltNumberEntry;
  entry->id = kTlNumberHelp;
  entry->messageAgent = this;
  const GRCrect r = rowRect(2);
  entry->x = r.x;
  entry->y = r.y;
  entry->setSize({r.w, r.h});
  take(entry);
  page.add(entry);
  transmitEntry = entry;
  button(kContinue, rowRect(3), page);
  closePage(page);
  exitAt(0, page);
  closePage(page);
}

void R7winWizard::receiveStep() {
  setScrollbarWidth(0);
  question("Enter TL stream number feeding the Orvane encoder:", kLineHeight, kNarrowQuestion);
  // The list takes the right half over the full height of 64, from x = 128 to 256, which is why
  // the question is kept to 126 pixels and the buttons to the left cells.
  auto* list = new TLrcvSelect2();
  styleList(list, labelFont_, 15);
  list->setArrows("<", ">");
  list->x = 128;
  list->y = 0;
  list->setSize({128, 64});
  list->setVisibleLines(0);
  take(list);
  receiveList = list;
  // Set before the streams are handed over, so the list already knows the earlier choice when it
  // receives its lines.
  list->chosenStream = answers.tlReceive;
  list->setStreams(streams);
  Controls none;
  button(kContinue, cellRect(false, 2), none);
  // Made by hand because exitAt places the button across a full row, which the list would overlap
  // here.
  exitButton = button(kExit, cellRect(false, 3), none);
  exitButton->id = kExitHelp;
  exitButton->messageAgent = this;
}

void R7winWizard::sipStep() {
  question("Please enter SIP server registration parameters:", kLineHeight);
  Controls page;
  // Same order as kSipLabels and kSipRows, and as the entries are read back in step 14.
  const QNTastr* texts[3] = {&answers.sipServer, &answers.sipUser, &answers.sipPassword};
  for (int i = 0; i < 3; ++i) {
    sipEntries[i] = textRow(kSipLabels[i], *texts[i], kSipRows[i], page);
    if (i == 1) closePage(page);
  }
  sipEntries[2]->setMasked(true);
  button(kContinue, rowRect(2), page);
  exitAt(3, page);
  closePage(page);
}

void R7winWizard::nameStep() {
  question("Please enter a suitable device name for this unit:", kLineHeight);
  Controls page;
  nameEntry = plainEntry(answers.deviceName, "(enter name here)", 2, page);
  button("Apply settings & exit wizard!", rowRect(3), page);
  closePage(page);
  // Restart is choice 0. The apply button is in no choice slot and arrives as -1, so onChoice
  // treats everything but index 0 as apply.
  choices[0] = button("Restart the wizard", rowRect(0), page);
  exitAt(1, page);
  closePage(page);
}

// Lists fed by the desktop

void R7winWizard::setNetworks(const QNTvector<WifiScanResult>& results) {
  // The copy is kept even when another step is showing, so networkStep can fill its list from the
  // last scan. Only a list on screen is updated at once.
  networks = results;
  if (step == 9 && networkList != nullptr) networkList->fill(networks);
}

void R7winWizard::setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  // Handled like the networks: receiveStep uses the stored list, and a visible one is refreshed
  // straight away.
  streams = list;
  if (step == 13 && receiveList != nullptr) receiveList->setStreams(streams);
}

// The flow

void R7winWizard::onButton(WICcButtonBase* pressed, int event) {
  pressed->release();
  if (event == kEventReleased) return;
  // Exit goes directly to the closing screen without passing through onChoice, so the entries of
  // this screen are not stored and nothing is applied.
  if (pressed == exitButton && step != kEndStep) {
    showStep(kEndStep);
    return;
  }
  // Stored settings are read once, at the first button press that gets here, which is before any
  // step that shows them. After a restart the wizard therefore offers the user's own answers again
  // rather than reloading.
  if (!answersLoaded) {
    loadAnswers();
    answersLoaded = true;
  }
  // Stays -1 for Continue, OK and the apply button, which are in no choice slot.
  int32_t index = -1;
  for (int32_t i = 0; i < 4; ++i) {
    if (choices[i] != nullptr && choices[i] == pressed) index = i;
  }
  onChoice(index);
}

// Has to run before showStep, which clears the entry pointers. Each case may use only the controls
// that buildStep makes for that same step, as the others are null.
void R7winWizard::readEntries() {
  switch (step) {
    case 6:
    case 8: {
      uint32_t* values = step == 6 ? answers.lan : answers.wan;
      for (int i = 0; i < 4; ++i) values[i] = addressEntries[i]->value();
      break;
    }
    case 9: answers.wifiName = networkList->chosenName; break;
    case 10: answers.wifiKey = keyEntry->text(); break;
    case 11:
      answers.umtsCountry = static_cast<uint32_t>(countrySelector->selection());
      answers.umtsProtocol = static_cast<uint32_t>(protocolSelector->selection());
      for (int i = 0; i < 5; ++i) answers.umts[i] = umtsEntries[i]->text();
      break;
    case 12: {
      int64_t number = 0;
      // A result of 0 from toInt64 means the text was a number; anything else is stored as 0, no
      // stream.
      answers.tlTransmit =
          transmitEntry->text().toInt64(&number, 10) == 0 ? static_cast<int32_t>(number) : 0;
      break;
    }
    case 13: answers.tlReceive = receiveList->chosenStream; break;
    case 14:
      answers.sipServer = sipEntries[0]->text();
      answers.sipUser = sipEntries[1]->text();
      answers.sipPassword = sipEntries[2]->text();
      break;
    case 15: answers.deviceName = nameEntry->text(); break;
    default: break;
  }
}

void R7winWizard::onChoice(int32_t index) {
  const bool first = index == 0;
  // Runs first for every choice, because each branch below may replace the screen and its entries.
  readEntries();
  switch (step) {
    case 0: showStep(1); break;
    case 1:
      answers.interface = index == 0   ? kWiredWan
                          : index == 1 ? kWifi
                          : index == 2 ? kUmts
                                       : kWiredLan;
      showStep(2);
      break;
    case 2:
      // Tessline audio goes straight to the LAN questions. For the XLR sources they come directly
      // only when the LAN port also does the streaming; otherwise step 4 asks about web access and
      // then step 3 about SIP.
      if (index == 1) {
        answers.audioSource = kTlAudio;
        answers.tlAudio = true;
        showStep(5);
        break;
      }
      answers.audioSource = first ? kAnalog : kAesEbu;
      answers.tlAudio = false;
      showStep(answers.interface != kWiredLan ? 4 : 5);
      break;
    case 3:
      answers.sipRegistration = first;
      // Web access needs the LAN port set up, so its questions come next; without it the flow goes
      // to the streaming interface.
      if (answers.webAccess) {
        showStep(5);
      } else {
        continueA();
      }
      break;
    case 4:
      answers.webAccess = first;
      showStep(3);
      break;
    case 5:
      answers.lanDhcp = first;
      // Own numbers are asked for in step 6. With DHCP that step is skipped, and what follows is
      // the same as after step 6: the WAN questions if WAN streams, otherwise continueA2.
      if (!first) {
        showStep(6);
      } else if (answers.interface == kWiredWan) {
        showStep(7);
      } else {
        continueA2();
      }
      break;
    case 6:
      if (answers.interface == kWiredWan) {
        showStep(7);
      } else {
        continueA2();
      }
      break;
    case 7:
      answers.wanDhcp = first;
      if (!first) {
        showStep(8);
      } else {
        continueA2();
      }
      break;
    case 8: continueA2(); break;
    case 9: showStep(10); break;
    case 10:
      if (answers.interface == kUmts) {
        showStep(11);
      } else {
        continueB();
      }
      break;
    case 11: continueB(); break;
    case 12: showStep(13); break;
    case 13: showStep(answers.sipRegistration ? 14 : 15); break;
    case 14: showStep(15); break;
    case 15:
      if (first) {
        showStep(0);
      } else {
        apply();
        showStep(kEndStep);
      }
      break;
    case kEndStep:
      // Puts the wizard back to its welcome screen before the focus leaves, so it starts there
      // when opened again. The answers are kept.
      showStep(0);
      focusControl(R7winId::kMainMenu);
      break;
    default: break;
  }
}

// Used when the LAN questions were left out. The WAN questions are still open then, so unlike
// continueA2 it has a branch for them.
void R7winWizard::continueA() {
  switch (answers.interface) {
    case kWiredWan: showStep(7); break;
    case kWifi: showStep(9); break;
    case kUmts: showStep(11); break;
    default: continueB(); break;
  }
}

// Has no WAN branch on purpose of the flow: steps 7 and 8 end here too, and with one a WAN user
// would be sent back to step 7 for ever. For WAN the default goes on to continueB.
void R7winWizard::continueA2() {
  switch (answers.interface) {
    case kWifi: showStep(9); break;
    case kUmts: showStep(11); break;
    default: continueB(); break;
  }
}

// The interface is settled at this point. Stream numbers come next for Tessline audio (12, then
// 13), and step 13 makes the same choice between SIP and device name as the branch below.
void R7winWizard::continueB() {
  if (answers.tlAudio) {
    showStep(12);
  } else {
    showStep(answers.sipRegistration ? 14 : 15);
  }
}

// Loading and applying

void R7winWizard::loadAnswers() {
  // Only values that appear in entries, plus the WiFi encryption, are loaded. The interface, the
  // audio source and the yes/no answers are not, as they come from the buttons.
  QNTsvarManager& v = sysifc->variables;
  for (int i = 0; i < 4; ++i) {
    (void)v.getUlong(kAddressVariables[0][i], answers.lan[i]);
    (void)v.getUlong(kAddressVariables[1][i], answers.wan[i]);
  }
  (void)v.getUlong(QNNsysvar::WIFIPROTO, answers.wifiEncryption);
  (void)v.getUlong(QNNsysvar::UMTSCTRY, answers.umtsCountry);
  (void)v.getUlong(QNNsysvar::UMTSPROTO, answers.umtsProtocol);
  (void)v.getSlong(QNNsysvar::TLXMT, answers.tlTransmit);
  (void)v.getSlong(QNNsysvar::TLRCV, answers.tlReceive);
  (void)v.getString(QNNsysvar::WIFIESSID, answers.wifiName);
  (void)v.getString(QNNsysvar::WIFIKEY, answers.wifiKey);
  for (int i = 0; i < 5; ++i) (void)v.getString(kUmtsVariables[i], answers.umts[i]);
  (void)v.getString(QNNsysvar::SIPSERVER, answers.sipServer);
  (void)v.getString(QNNsysvar::SIPUSER, answers.sipUser);
  (void)v.getString(QNNsysvar::SIPPASSWD, answers.sipPassword);
  (void)v.getString(QNNsysvar::DEVNAME, answers.deviceName);
}

void R7winWizard::buildMessage(QNTudpcommMsg& message, uint32_t& mask) const {
  const Answers& a = answers;
  // The message code must come first; apply reads it off again before it decodes the variables.
  message.putU32(ipd_core_sysvarUpdate);
  mask = 0;
  // The LAN port is set up when it streams or when the web interface is to be reached through it.
  // With WiFi streaming and web access the mask ends up with two bits, LAN and WiFi.
  if (a.interface == kWiredLan || a.webAccess) {
    putSlong(message, QNNsysvar::ETH0DHCP, a.lanDhcp ? 1 : 0);
    // With DHCP the four addresses are left out of the message, so it does not touch the stored
    // ones.
    if (!a.lanDhcp) {
      for (int i = 0; i < 4; ++i) putUlong(message, kAddressVariables[0][i], a.lan[i]);
    }
    mask = bitOf(kWiredLan);
  }
  if (a.interface == kWiredWan) {
    putSlong(message, QNNsysvar::ETH1DHCP, a.wanDhcp ? 1 : 0);
    if (!a.wanDhcp) {
      for (int i = 0; i < 4; ++i) putUlong(message, kAddressVariables[1][i], a.wan[i]);
    }
    mask |= bitOf(kWiredWan);
  }
  if (a.interface == kWifi) {
    putText(message, QNNsysvar::WIFIESSID, a.wifiName);
    putText(message, QNNsysvar::WIFIKEY, a.wifiKey);
    putUlong(message, QNNsysvar::WIFIPROTO, a.wifiEncryption);
    mask |= bitOf(kWifi);
  }
  if (a.interface == kUmts) {
    putUlong(message, QNNsysvar::UMTSCTRY, a.umtsCountry);
    putUlong(message, QNNsysvar::UMTSPROTO, a.umtsProtocol);
    for (int i = 0; i < 5; ++i) putText(message, kUmtsVariables[i], a.umts[i]);
    mask |= bitOf(kUmts);
  }
  if (a.tlAudio) {
    putSlong(message, QNNsysvar::TLXMT, a.tlTransmit);
    putSlong(message, QNNsysvar::TLRCV, a.tlReceive);
    putSlong(message, QNNsysvar::INSRC, kTlAudio);
  } else {
    putSlong(message, QNNsysvar::INSRC, a.audioSource);
  }
  // Without registration no SIP variable goes into the message.
  if (a.sipRegistration) {
    putText(message, QNNsysvar::SIPSERVER, a.sipServer);
    putText(message, QNNsysvar::SIPUSER, a.sipUser);
    putText(message, QNNsysvar::SIPPASSWD, a.sipPassword);
  }
  putText(message, QNNsysvar::DEVNAME, a.deviceName);
  putSlong(message, QNNsysvar::STREAMIFC, a.interface);
}

// The order matters: build, send, take over the values locally, register at the server, then
// restart the interfaces that the mask names.
void R7winWizard::apply() {
  QNTudpcommMsg message(kMessageHeader, kMessageRoom);
  uint32_t mask = 0;
  buildMessage(message, mask);
  const bool fits = message.length() <= kMessageRoom && !message.overflowed();

  // The directory-server page's device name; the main menu shows it at once.
  if (sysifc->peers != nullptr) sysifc->peers->setMenuDeviceName(answers.deviceName);

  if (fits) (void)sysifc->sendToCore(message);
  // Takes the message code off the front, so that decodeVariables starts at the first variable.
  // The unit's own copies are thus set from the same bytes that were built for the core.
  uint32_t code = 0;
  (void)message.getU32(code);
  (void)sysifc->decodeVariables(message);
  sysifc->registerAtServer();
  for (int32_t n = 0; n < 4; ++n) {
    // A mask of 5, bits 0 and 2, restarts interfaces 0 and 2 and leaves 1 and 3 running.
    if ((mask & bitOf(n)) != 0) sysifc->restartInterface(static_cast<uint32_t>(n));
  }
  // Only logging may follow this line, since the method ends here when there is no logger.
  if (sysifc->logger == nullptr) return;
  if (!fits)
    *sysifc->logger << QNmLock << "Wizard data too long for one message: " << message.length()
                    << " bytes" << QNmEnd;
  *sysifc->logger << QNmLock << "Wizard applies data, eth restart mask = " << mask << QNmEnd;
}
