// The network and directory-server windows on the whole desktop of this process, with
// the model's link on a stand-in of the core: each page's focus walk and paging, the ESC
// targets, the labels, the variables each control edits (read back from the message 15
// the model sends), the interface restarts and their notices, the empty values of the
// number entries, the masked entries, the network list from message 51 with its
// gauges, the device name on the main menu and the status window's name line, the
// group creation and the directory browsers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/DirectoryServer.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/PublicGroup.h"
#include "app/common/SysvarTable.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/UiFixture.h"
#include "app/ui/menus/R7menulist.h"
#include "app/ui/menus/R7setupEntry.h"
#include "app/ui/process/UIclient.h"
#include "app/ui/process/UIfrontpanel.h"
#include "graphics/GRCdisplay.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Codes for onPanelKey. Forward raises a list's selection and back lowers it, except in an open
// number entry, where back deletes the last character. Digits are passed as bare numbers in the
// same stream, so keys({kPress, 5, 0, kPress}) opens an entry, types "50" and commits it.
constexpr int kBack = 12;
constexpr int kForward = 13;
constexpr int kPress = 14;
constexpr int kEsc = 15;

// The status window's hand-offs the model passes on.
struct RecordingViews : R7modelViews {
  // The hand-offs these tests do not look at are empty; they are overridden so that the recorder
  // can stand where the desktop normally does.
  void tlStreamsChanged(const QNTvector<QNTtlStrmMgrBase::STI>& /*list*/) override {}
  void tlStatusChanged(bool /*othersPresent*/) override {}
  void tlClockChanged(int /*state*/) override {}
  void serialNumberChanged(const QNTastrc& /*serial*/) override {}
  void serverSettingsChanged() override { ++serverChanges; }
  // The text is copied into a std::string at once, so a recorded line stays as it was when the
  // model's own string changes later.
  void nameLineChanged(const QNTastrc& line) override { nameLines.emplace_back(line.text()); }
  int serverChanges = 0;
  std::vector<std::string> nameLines;
};

class NetworkPages : public ::testing::Test {
 protected:
  // The order matters: the windows exist only after buildUi(), so the desktop and the model are
  // fetched after it, and the link is attached before the model gets it. The client comes last
  // because it needs the finished panel for the messages that dispatch() hands it. The panel's
  // clock stands at 0.
  void SetUp() override {
    log_.setLogMode(0);
    panel_ = std::make_unique<UIfrontpanel>(&log_, [] { return int64_t{0}; });
    ASSERT_EQ(panel_->open(0), 0);
    panel_->buildUi();
    d = panel_->desktop();
    m = panel_->sysifc();
    ASSERT_TRUE(core_.attach(link_));
    m->coreLink = &link_;
    client_.attach(panel_.get());
  }
  // The model holds a plain pointer to link_, so it is cleared while the panel still exists. d and
  // m were fetched from the panel and must not be used after the reset.
  void TearDown() override {
    m->coreLink = nullptr;
    panel_.reset();
  }

  void key(int code) { d->onPanelKey(code); }
  // Presses the keys strictly in the order given, each one handled before the next, so a list can
  // open an entry, edit it and commit it.
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
  }
  WICctrlBase* top() const { return d->topWindow(); }
  // The window on top and its focused control.
  void show(R7win* window) { R7win::activate(window); }
  // On top with its first page shown and its first control focused.
  void start(R7win* window) {
    // Unlike show(), this puts the window into a known state. A window keeps its page and focus
    // from an earlier visit, and a test that counts knob steps from the first control would
    // otherwise start somewhere in the middle.
    R7win::activate(window);
    // A window without pages reports a page count of 0 and has no page to show, so its focus is
    // set directly to the first control.
    if (window->pageCount() == 0) {
      (void)window->focusEnd(true);
      return;
    }
    (void)window->showPage(0);
    window->showPageControls(0, true);
  }
  // Turns the knob until the list's selection is line (at most 20 steps).
  void turnTo(const WICcMultilineBase& list, int line) {
    // The direction is chosen anew at each step, so the walk works from either side. The bound of
    // 20 turns a list that ignores the knob, for instance because it is not open for editing, into
    // a failed check instead of an endless loop.
    for (int i = 0; i < 20 && list.selection() != line; ++i)
      key(list.selection() < line ? kForward : kBack);
    EXPECT_EQ(line, list.selection()) << "state " << list.state();
  }
  WICctrlBase* focused(R7win* window) const { return window->focusedChild(); }
  // The changed variables as the model sends them, then everything sent, read back.
  std::vector<std::string> sent() {
    (void)m->sendChangedVariables();
    return uitest::readBack(root_, core_.drain());
  }
  // Builds one variable record as the core sends it: the id, the type letter widened to 32 bits,
  // then the value. It goes straight to the model's decoder, past the dispatcher. A value that
  // arrives this way is not sent back, so a later sent() shows only what the operator changed.
  void receive(int32_t id, char type, uint32_t value) {
    QNTudpcommMsg message(0, 64);
    message.putU32(static_cast<uint32_t>(id)).putU32(static_cast<uint8_t>(type)).putU32(value);
    EXPECT_GE(m->decodeVariables(message), 0);
  }
  // The same record for a text variable: type letter 's', then the string in place of the number.
  // Windows that depend on the variable, such as the main menu's device name, have followed by the
  // time it returns.
  void receiveText(int32_t id, const char* text) {
    QNTudpcommMsg message(0, 256);
    message.putU32(static_cast<uint32_t>(id)).putU32('s').putString(text);
    EXPECT_GE(m->decodeVariables(message), 0);
  }
  // A message from the core through the dispatcher.
  void dispatch(uint32_t code, QNTudpcommMsg& message) { client_.handle(code, message, 0); }
  // The index picks the interface that carries the stream. The notices checked below name 0 as
  // LAN, 1 as WAN, 2 as Wifi/WLAN and 3 as EVDO/UMTS.
  void streamingInterface(int32_t index) { receive(QNNsysvar::STREAMIFC, 'l', index); }
  std::string popupText() const { return d->popup->text().text(); }
  // The label of a row of a window, by child index.
  static std::string label(const R7win* window, int index) {
    auto* row = dynamic_cast<WICcCombined1*>(window->child(index).control);
    return row != nullptr ? row->labelText().text() : std::string("(no row)");
  }
  // A labelled row wraps the control that holds the value; this unwraps it. For a child that is
  // not such a row the result is null, and a dynamic_cast of null is null again, so the callers'
  // null checks catch a wrong index as well as a wrong type.
  static WICctrlBase* inner(const R7win* window, int index) {
    auto* row = dynamic_cast<WICcCombined1*>(window->child(index).control);
    return row != nullptr ? row->inner() : nullptr;
  }
  // Draws a window alone into a fresh display and keeps it as a PNG.
  std::string picture(R7win* window, const std::string& name) {
    // The window is drawn at the origin of its own cleared display, so neither the popup nor
    // another window can cover it, and it need not be on top. The returned path lets a test
    // measure the pixels afterwards.
    GRCdisplay display(GRCpoint{256, 64});
    display.clear(0);
    window->draw(display, {0, 0});
    EXPECT_TRUE(qntest::keptAsPng(display, name));
    return qntest::writeDisplayPng(display, name);
  }

  // Members are destroyed in reverse order, so the unit root, the timer host and the logger, all
  // declared before the panel, outlive it. Keep that order when adding members: the panel is built
  // with a pointer to the logger.
  qntest::UnitRoot root_;
  uitest::ManualTimerHost host_;
  IPClogger log_{"UI"};
  std::unique_ptr<UIfrontpanel> panel_;
  uitest::CoreStandIn core_;
  QNTudpClient link_;
  UIclient client_{&log_};
  R7desktop* d = nullptr;
  R7sysifc* m = nullptr;
};

// Focus walks and paging

struct Walk {
  const char* window;
  R7win* R7desktop::*member;
  std::vector<const char*> labels;  // the focus, step by step, from the first control
  int pages;
  int escTo;
};

// A row is known by its label and a button by its caption. "(none)" and "(other)" keep a lost
// focus apart from a focus on an unexpected control in the failure text. A null pointer passes
// both casts and ends in the last line.
std::string controlName(WICctrlBase* c) {
  if (auto* row = dynamic_cast<WICcCombined1*>(c)) return row->labelText().text();
  if (auto* button = dynamic_cast<WICcCaptionButton*>(c)) return button->caption().text();
  return c == nullptr ? "(none)" : "(other)";
}

template <class W>
R7win* R7desktop::*asWin(W* R7desktop::*member) {
  return reinterpret_cast<R7win * R7desktop::*>(member);
}

// Walks each window from its first control to its last with the knob alone, then leaves it with
// ESC. The table is the expected focus order, so a control added, moved or renamed on a page has
// to be changed here too.
TEST_F(NetworkPages, FocusWalksPagesAndEscapeTargets) {
  // Each inner list is one page in focus order. escTo is a window id, compared both with the
  // window's defaultId and with the id of the window that is on top after ESC.
  struct Case {
    const char* name;
    R7win* window;
    std::vector<std::vector<const char*>> pages;  // the focus order of each page
    int32_t escTo;
  };
  const Case cases[] = {
      {"network",
       d->network,
       {{"WAN Interface", "LAN Interface", "Tessline", "SIP Server", "Wifi/WLAN", "UMTS/EVDO",
         "Router Mode"},
        {"RTP Push Receive Port", "G.722 reply at (port+1)", "Rcv codec reply at (port+2)",
         "User codec reply at (port+3)"},
        {"Multicast TTL", "HTTP/Web Server Port"}},
       3},
      {"lan",
       d->lan,
       {{"LAN DHCP", "LAN IP Address", "LAN Subnet Mask", "LAN Gateway IP"},
        {"LAN DNS Server IP", "Activate Settings!"}},
       7},
      {"wan",
       d->wan,
       {{"WAN DHCP", "WAN IP Address", "WAN Subnet Mask", "WAN Gateway IP"},
        {"WAN DNS Server IP", "Activate Settings!"}},
       7},
      {"wifi",
       d->wifi,
       {{"Browse SSIDs...", "ESSID Network Name", "Encryption Method", "Pwd String/Hex number"},
        {"Activate Settings!"}},
       7},
      {"umts",
       d->umts,
       {{"Country", "Protocol", "Dial Number", "PIN Number"},
        {"Account Name", "Account Password", "Provider URL", "Activate Settings!"}},
       7},
      {"sip",
       d->sip,
       {{"Registrar Hostname", "Registrar User Name", "Registrar Password", "Activate Settings!"},
        {"Domain/realm", "SIP Port (empty=default)"}},
       7},
      {"tavix server",
       d->tavixServer,
       {{"Device/Unit name", "Group name", "Group password", "Device Visibility"},
        {"TAVIX Server Name", "Listen Port (empty=default)", "Activate Settings!", "Create Group"}},
       3},
      {"tavix group",
       d->tavixGroup,
       {{"Group Name", "Group Password", "Admin Password", "Create Group!"}},
       11},
  };
  // The network window has 7, 4 and 2 controls, so 12 forward steps cover its 13 entries; the
  // seventh step leaves "Router Mode" and must land on "RTP Push Receive Port" on page 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.escTo, c.window->defaultId);
    start(c.window);
    ASSERT_EQ(c.window, top());
    const int pages = static_cast<int>(c.pages.size());
    // The group window has one list of controls but no paging, hence a page count of 0 although
    // the table gives it one page. The name is turned into a std::string because comparing two
    // const char* would compare addresses.
    EXPECT_EQ(c.name == std::string("tavix group") ? 0 : pages, c.window->pageCount());
    for (int p = 0; p < pages; ++p) {
      for (size_t i = 0; i < c.pages[static_cast<size_t>(p)].size(); ++i) {
        // The very first control already has the focus from start(), so no step is made for it.
        // For the first control of a later page the step is made, and it is this step that has to
        // turn the page.
        if (p > 0 || i > 0) key(kForward);
        // The current page is checked only where there is more than one; a window without pages
        // gives no useful number here.
        if (pages > 1) {
          EXPECT_EQ(p, c.window->currentPage) << i;
        }
        EXPECT_EQ(c.pages[static_cast<size_t>(p)][i], controlName(focused(c.window)))
            << "page " << p << " step " << i;
      }
    }
    // ESC is pressed with the focus on the last control of the last page, so leaving must work
    // from there and not only from the page a window opens on.
    key(kEsc);
    EXPECT_EQ(c.escTo, top()->id);
  }
  // The wired page's gateway entry forward: page 1 with the DNS entry focused.
  start(d->lan);
  // Three steps from "LAN DHCP" reach the fourth and last row of page 0; the next one has to turn
  // the page and take the first row of page 1, not wrap round to the top.
  keys({kForward, kForward, kForward});
  EXPECT_EQ("LAN Gateway IP", controlName(focused(d->lan)));
  key(kForward);
  EXPECT_EQ(1, d->lan->currentPage);
  EXPECT_EQ("LAN DNS Server IP", controlName(focused(d->lan)));
}

TEST_F(NetworkPages, HubButtonsBringUpTheirPages) {
  // Window ids in the order of the hub buttons: the first, "WAN Interface", leads to 10 and the
  // second, "LAN Interface", to 9. Reordering the buttons means reordering this list.
  const int32_t targets[] = {10, 9, 20, 19, 17, 18};
  for (int i = 0; i < R7network::kHubButtons; ++i) {
    // Each round starts again at the first button, as the press before it has brought up another
    // window; i forward steps then put the focus on button i.
    start(d->network);
    for (int s = 0; s < i; ++s) key(kForward);
    key(kPress);
    EXPECT_EQ(targets[i], top()->id) << i;
    // The press has taken the network window off the top, yet the button must be back in its plain
    // focused state, or it would still look pressed when the operator returns.
    EXPECT_EQ(WICcButtonBase::kFocused, d->network->hub[i]->state()) << "released again";
  }
  // A release report changes nothing.
  show(d->network);
  // The second argument tells the two reports of a button apart: 0 acts, as in the direct calls
  // elsewhere in these tests, and 1 must not. Were the release acted on, the UMTS page would come
  // up here.
  d->network->onButton(d->network->hub[5], 1);
  EXPECT_EQ(d->network, top());
}

// Variables

TEST_F(NetworkPages, EachControlEditsItsVariable) {
  // Ties each control to one variable number and type. In "24u=5004", 24 is the variable, u its
  // type and 5004 the value. Addresses travel as plain decimal numbers, so the mask 0xFFFFFF00 is
  // expected as 4294967040.
  struct Case {
    const char* name;
    R7win* window;
    int child;         // the row's index among the window's children
    uint32_t value;    // committed as the core would set it, then marked
    const char* line;  // what message 15 carries
  };
  // Selectors step one line from their first; entries are committed with their text.
  const Case cases[] = {
      {"router mode", d->network, 6, 1, "13l=1"},
      {"push port", d->network, 7, 5004, "24u=5004"},
      {"g722 reply", d->network, 8, 1, "25u=1"},
      {"codec reply", d->network, 9, 1, "26u=1"},
      {"user reply", d->network, 10, 1, "27u=1"},
      {"ttl", d->network, 11, 16, "60u=16"},
      {"http port", d->network, 12, 8080, "84l=8080"},
      {"lan dhcp", d->lan, 0, 1, "7l=1"},
      {"lan ip", d->lan, 1, 0xC0A8010A, "3u=3232235786"},
      {"lan mask", d->lan, 2, 0xFFFFFF00, "4u=4294967040"},
      {"lan gateway", d->lan, 3, 0xC0A80101, "5u=3232235777"},
      {"lan dns", d->lan, 4, 0x08080808, "6u=134744072"},
      {"wan dhcp", d->wan, 0, 1, "12l=1"},
      {"wan ip", d->wan, 1, 0x0A000002, "8u=167772162"},
      {"wan mask", d->wan, 2, 0xFF000000, "9u=4278190080"},
      {"wan gateway", d->wan, 3, 0x0A000001, "10u=167772161"},
      {"wan dns", d->wan, 4, 0x0A000001, "11u=167772161"},
      {"umts country", d->umts, 0, 2, "49u=2"},
      {"umts protocol", d->umts, 1, 1, "52u=1"},
      {"sip port", d->sip, 5, 5070, "35u=5070"},
      {"visibility", d->tavixServer, 3, 1, "32u=1"},
      {"listen port", d->tavixServer, 5, 9170, "29l=9170"},
      {"wifi method", d->wifi, 2, 4, "21u=4"},
  };
  (void)sent();
  // Every round must leave nothing unsent, since the next one expects exactly one line; this is
  // why the start-up traffic was dropped before the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WICctrlBase* control = inner(c.window, c.child);
    // The control is its own variable: the same object is both widget and QNTsvarBase. The cast
    // crosses from one base to the other and fails for a plain control that has no variable behind
    // it.
    auto* variable = dynamic_cast<QNTsvarBase*>(control);
    ASSERT_NE(nullptr, variable);
    // Each kind of control stores in its own way. Selectors are set by the value to store, not by
    // the line number, so "wifi method" with 4 picks the entry whose value is 4.
    if (auto* s = dynamic_cast<WICcMultiText1svS*>(control)) {
      ASSERT_EQ(0, s->selectValueAndStore(static_cast<int32_t>(c.value)));
    } else if (auto* u = dynamic_cast<WICcMultiText1svU*>(control)) {
      ASSERT_EQ(0, u->selectValueAndStore(static_cast<int32_t>(c.value)));
    } else if (auto* ip = dynamic_cast<WICcIPnumber2sv*>(control)) {
      (void)ip->set(c.value);
      // The selector and number calls store and mark in one go; the address entry is set first and
      // then marked as changed by hand, so that the model includes it in its next message.
      ip->markChanged();
    } else if (auto* nu = dynamic_cast<WICcTextbox2svU*>(control)) {
      nu->setTextAndStore(QNTastr::fromInt64(c.value));
    } else if (auto* ns = dynamic_cast<WICcTextbox2svS*>(control)) {
      ns->setTextAndStore(QNTastr::fromInt64(c.value));
    } else {
      // FAIL() leaves the test at once, so the cases after an unknown control are not run.
      FAIL() << "unknown control";
    }
    const std::vector<std::string> lines = sent();
    // One line, and one variable in it: a control that touched a second variable, or reported the
    // change twice, would fail here.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string("0 15 ") + c.line, lines[0]);
  }
  // The text entries, committed on the keypad's press.
  struct Text {
    const char* name;
    R7win* window;
    int child;
    const char* line;
  };
  // The x in each line only marks the place of the typed character. What key 1 gives on its first
  // tap is left to the entry's tap table and is put in before the comparison.
  const Text texts[] = {
      {"essid", d->wifi, 1, "22s='x'"},         {"wifi key", d->wifi, 3, "23s='x'"},
      {"dial", d->umts, 2, "50s='x'"},          {"pin", d->umts, 3, "51s='x'"},
      {"account", d->umts, 4, "53s='x'"},       {"account pwd", d->umts, 5, "54s='x'"},
      {"url", d->umts, 6, "55s='x'"},           {"sip host", d->sip, 0, "36s='x'"},
      {"sip user", d->sip, 1, "33s='x'"},       {"sip pwd", d->sip, 2, "34s='x'"},
      {"domain", d->sip, 4, "37s='x'"},         {"device", d->tavixServer, 0, "2s='x'"},
      {"group", d->tavixServer, 1, "19s='x'"},  {"group pwd", d->tavixServer, 2, "20s='x'"},
      {"server", d->tavixServer, 4, "16s='x'"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    auto* entry = dynamic_cast<WICcTextbox2sv*>(inner(t.window, t.child));
    ASSERT_NE(nullptr, entry);
    // Emptied first, so that the one tap leaves exactly one character. Several of these entries
    // start with a default text.
    entry->setText("");
    entry->setFocus(true);
    entry->startEditing();
    // The keys go to the entry itself and not through the desktop, so its window need not be on
    // top nor its page shown.
    WICkeyMsg digit(1);  // the first tap of key 1
    entry->onKey(digit, false);
    // Ends the multi-tap wait by hand. Without it the character would still be open to a further
    // tap of the same key when the commit arrives.
    entry->tapTimeout();
    WICkeyMsg commit(kPress);
    entry->onKey(commit, false);
    entry->setFocus(false);
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(1u, lines.size());
    std::string expected = std::string("0 15 ") + t.line;
    const std::string shown = entry->text().text();
    // The length is checked before the text is used. If the tap gave "1", the expected line for
    // the ESSID becomes 0 15 22s='1'. Nothing before the marker contains an x, so find() hits the
    // right place.
    ASSERT_EQ(1u, shown.size());
    expected.replace(expected.find('x'), 1, shown);
    EXPECT_EQ(expected, lines[0]);
  }
}

// For each of these number entries one value stands for "nothing entered": it shows as an empty
// text with a hint, and clearing the entry stores that value again. For the TTL it is 1, so a
// cleared entry sends 60u=1 and not 0.
TEST_F(NetworkPages, EmptyValuesShowTheirHintsAndClearingStoresThem) {
  struct Case {
    const char* name;
    R7win* window;
    int child;
    int32_t variable;
    char type;
    uint32_t emptyValue;
    const char* hint;
  };
  const Case cases[] = {
      {"push port", d->network, 7, QNNsysvar::PUSHPORT, 'u', 0, "(disabled)"},
      {"ttl", d->network, 11, QNNsysvar::MCASTTTL, 'u', 1, "1"},
      {"http port", d->network, 12, QNNsysvar::HTTPPORT, 'l', 80, "80"},
      {"sip port", d->sip, 5, QNNsysvar::SIPPORT, 'u', 0, "Default Port"},
      {"listen port", d->tavixServer, 5, QNNsysvar::TAVIXLISTEN, 'l', 0, "Default Port"},
  };
  (void)sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* entry = dynamic_cast<WICcTextbox2*>(inner(c.window, c.child));
    ASSERT_NE(nullptr, entry);
    // Compares addresses: the entry must use the shared number translator itself. Together with
    // the empty tap table this makes a digit key type its digit at the first press.
    EXPECT_EQ(&WICxltNumberEntry, entry->keyTranslator);
    EXPECT_EQ(0, entry->tapTable().keyCount()) << "no multi-tap";
    EXPECT_EQ(1000, entry->tapTimeoutMs());
    // A normal value comes first so that the empty text after the next receive() is a real change
    // and not just the state the entry started in.
    receive(c.variable, c.type, 1234);
    EXPECT_STREQ("1234", entry->text().text());
    receive(c.variable, c.type, c.emptyValue);
    EXPECT_STREQ("", entry->text().text());
    // text() is what the entry holds and shownText() what it draws. The hint appears only in the
    // second, so it can never be taken for an entered value.
    EXPECT_STREQ(c.hint, entry->shownText(nullptr).text());
    // A value, then cleared on the keypad (the knob back deletes) and committed.
    receive(c.variable, c.type, 42);
    show(c.window);
    // The row's page has to be visible before the row takes the focus. On the network window,
    // children 7 to 10 are on page 1 and 11 and up on page 2, so the HTTP port, child 12, gives
    // page 2. The SIP and listen ports are both on page 1 of their windows.
    ASSERT_TRUE(c.window->showPage(c.child >= 7 && c.window == d->network
                                       ? (c.child >= 11 ? 2 : 1)
                                       : (c.window == d->network ? 0 : 1)));
    // Gives the row the focus directly instead of walking to it, so this test does not depend on
    // the number of controls before it.
    auto* row = c.window->child(c.child).control;
    row->notify(kWicTakeFocus, row);
    // The press opens the entry, the two steps back remove the 2 and the 4 of "42", and the second
    // press commits the empty text. A longer starting value would need as many more steps back.
    keys({kPress, kBack, kBack, kPress});
    EXPECT_STREQ("", entry->text().text());
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("0 15 " + std::to_string(c.variable) + c.type + "=" + std::to_string(c.emptyValue),
              lines[0]);
    // Digits type digits.
    keys({kPress, 5, 0, kPress});
    // Checks the digits themselves: with a multi-tap entry, 5 and 0 would have given other
    // characters or waited for a timeout.
    EXPECT_STREQ("50", entry->text().text());
    (void)sent();
  }
  // The HTTP port entry has no help id and no message agent.
  EXPECT_EQ(0, d->network->child(12).control->id);
  // Fixes the exception against the two other port entries, which both have the id 75, so that a
  // change giving all port entries the same setup is noticed.
  EXPECT_EQ(nullptr, d->network->child(12).control->messageAgent);
  EXPECT_EQ(75, d->sip->child(5).control->id);
  EXPECT_EQ(75, d->tavixServer->child(5).control->id);
}

// Covers both ways a password could become visible: on the display, where each character becomes
// an asterisk, and in the log, where neither a received nor a committed one may appear. A new
// password entry belongs in this table.
TEST_F(NetworkPages, MaskedEntriesNeverShowTheirText) {
  // The group password starts as the public group's, the group as "public", the server
  // as the store's default.
  EXPECT_STREQ(publicGroupPassword(), d->tavixServer->groupPassword().text());
  EXPECT_STREQ(kPublicGroupName, d->tavixServer->groupName().text());
  EXPECT_STREQ(kDefaultDirectoryServer, d->tavixServer->serverName().text());
  struct Case {
    const char* name;
    WICcTextbox2* entry;
  };
  const Case cases[] = {
      {"wifi key", dynamic_cast<WICcTextbox2*>(inner(d->wifi, 3))},
      {"pin", dynamic_cast<WICcTextbox2*>(inner(d->umts, 3))},
      {"account password", dynamic_cast<WICcTextbox2*>(inner(d->umts, 5))},
      {"sip password", dynamic_cast<WICcTextbox2*>(inner(d->sip, 2))},
      {"group password", dynamic_cast<WICcTextbox2*>(inner(d->tavixServer, 2))},
      {"new group password", d->tavixGroup->password},
      {"admin password", d->tavixGroup->adminPassword},
      {"browse password", d->browseDevices->password},
  };
  // The mask keeps the length, so a text of six characters shows six asterisks. The text set here
  // stays in the entries; the new group's two passwords are sent further down while the log is
  // being read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(nullptr, c.entry);
    EXPECT_TRUE(c.entry->masked());
    c.entry->setText("s3cret");
    EXPECT_STREQ("******", c.entry->shownText(nullptr).text());
  }
  // Neither a value from the core nor one the operator commits reaches a log line.
  log_.setLogMode(1);
  ::testing::internal::CaptureStdout();
  // Logging is switched on by now, so that a decoder which writes out the values it receives would
  // be caught. The marker word differs from the one set above, which tells the two paths apart in
  // a failure.
  for (int32_t id : {QNNsysvar::WIFIKEY, QNNsysvar::UMTSPIN, QNNsysvar::UMTSACCPWD,
                     QNNsysvar::SIPPASSWD, QNNsysvar::TAVIXPASSWD})
    receiveText(id, "t0psecret");
  // Opens and commits the WiFi key as the operator would. The entry now holds the word just
  // received, so the commit and the sending after it run with the log on.
  auto* key = dynamic_cast<WICcTextbox2sv*>(inner(d->wifi, 3));
  key->setFocus(true);
  key->startEditing();
  WICkeyMsg commit(kPress);
  key->onKey(commit, false);
  (void)m->sendChangedVariables();
  // Sends the group creation message with the passwords left in the entries by the loop above, the
  // second path on which they could reach a log line.
  d->tavixGroup->onButton(d->tavixGroup->createButton, 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The log is switched off before the checks, so that later steps print nothing now that the
  // capture has ended.
  log_.setLogMode(0);
  EXPECT_EQ(std::string::npos, out.find("t0psecret")) << out;
  EXPECT_EQ(std::string::npos, out.find("s3cret")) << out;
  // The counter-check: names, numbers and hosts have to stay readable, so masking everything would
  // not pass this test.
  for (WICctrlBase* open : {inner(d->wifi, 1), inner(d->umts, 2), inner(d->sip, 0),
                            inner(d->tavixServer, 0), inner(d->tavixServer, 4)}) {
    EXPECT_FALSE(dynamic_cast<WICcTextbox2*>(open)->masked());
  }
}

// Restarts

TEST_F(NetworkPages, TheWiredPagesRestartTheirPortThenShowTheNetworkPageAndTheNotice) {
  // Two different interfaces are involved: the message carries the page's own port, 0 for LAN and
  // 1 for WAN, while the notice names the one that streams. Restarting WAN while LAN streams
  // therefore sends "9 46 1" but shows "LAN".
  struct Case {
    R7networkWired* page;
    int32_t streaming;
    const char* sentLine;
    const char* named;
  };
  const Case cases[] = {
      {d->lan, 0, "9 46 0", "LAN"},
      {d->wan, 0, "9 46 1", "LAN"},
      {d->wan, 1, "9 46 1", "WAN"},
      {d->lan, 3, "9 46 0", "EVDO/UMTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentLine);
    // Set before each case and the output cleared, so that the comparison below sees the restart
    // message alone.
    streamingInterface(c.streaming);
    (void)sent();
    start(c.page);
    // Five steps from the first row: three within page 0, one over to the DNS entry on page 1, and
    // one to the button. The check after it stops the case if the page's layout has changed.
    keys({kForward, kForward, kForward, kForward, kForward});
    ASSERT_EQ(c.page->activateButton, focused(c.page));
    key(kPress);
    EXPECT_EQ(std::vector<std::string>{c.sentLine}, sent());
    EXPECT_EQ(d->popup, top());
    EXPECT_EQ(std::string("Interface restarted - ") + c.named +
                  " is the streaming interface, make sure this is correct!",
              popupText());
    // Under the popup: the network page.
    key(kEsc);
    // Closing the notice must uncover the network page, which shows that the wired page was left
    // before the popup was raised.
    EXPECT_EQ(d->network, top());
  }
}

// Unlike the wired pages, these two restart only when their own interface is the streaming one,
// index 2 for WiFi and 3 for UMTS. Otherwise nothing is sent and the popup tells the operator
// which setting to change. Both outcomes return to the network page.
TEST_F(NetworkPages, WifiAndUmtsRestartOnlyAsTheStreamingInterface) {
  struct Case {
    const char* name;
    R7win* page;
    WICcButton2* button;
    int32_t streaming;
    std::vector<std::string> sent;
    std::string popup;
  };
  // The hints write UMTS/EVDO, as the setup choice does, while the notice writes EVDO/UMTS. The
  // comparison is exact, so bringing the two spellings together means changing the expected texts
  // as well.
  const std::string wifiOther =
      "Please change the 'Streaming Interface' to 'Wifi/WLAN' in the 'Setup' menu.";
  const std::string umtsOther =
      "Please change the 'Streaming Interface' to 'UMTS/EVDO' in the 'Setup' menu.";
  const std::string notice = " is the streaming interface, make sure this is correct!";
  const Case cases[] = {
      {"wifi streaming",
       d->wifi,
       d->wifi->activateButton,
       2,
       {"9 46 2"},
       "Interface restarted - Wifi/WLAN" + notice},
      {"wifi other", d->wifi, d->wifi->activateButton, 0, {}, wifiOther},
      {"umts streaming",
       d->umts,
       d->umts->activateButton,
       3,
       {"9 46 3"},
       "Interface restarted - EVDO/UMTS" + notice},
      {"umts other", d->umts, d->umts->activateButton, 1, {}, umtsOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    streamingInterface(c.streaming);
    (void)sent();
    show(c.page);
    c.page->onButton(c.button, 0);
    // For the two "other" cases an empty list is expected: the refusal must not leave a restart
    // message behind.
    EXPECT_EQ(c.sent, sent());
    EXPECT_EQ(c.popup, popupText());
    key(kEsc);
    EXPECT_EQ(d->network, top());
  }
}

// Follows the count of refreshes: one for each registrar or directory-server name stored, whether
// it came from the core or the keypad, and whether it was set or emptied.
TEST_F(NetworkPages, TheSipPageReregistersAndReportsANewRegistrar) {
  RecordingViews views;
  // The recorder takes the desktop's place as receiver. It lives on this test's stack, so the last
  // line must put the desktop back before the fixture takes the panel down.
  m->views = &views;
  (void)sent();
  show(d->sip);
  d->sip->onButton(d->sip->activateButton, 0);
  EXPECT_EQ(std::vector<std::string>{"8 163 0"}, sent());
  EXPECT_EQ(d->network, top());
  // A new host name from the core, and one typed: one refresh each, after storing.
  receiveText(QNNsysvar::SIPSERVER, "sip.example.org");
  EXPECT_EQ(1, views.serverChanges);
  EXPECT_STREQ("sip.example.org", d->sip->registrar().text());
  EXPECT_FALSE(d->noServerConfigured());
  start(d->sip);
  // Opens the registrar entry, deletes its last character and commits. The shortened name is a new
  // value, so it counts as a change made by the operator.
  keys({kPress, kBack, kPress});
  EXPECT_EQ(2, views.serverChanges);
  // The directory server's entry counts too.
  receiveText(QNNsysvar::SIPSERVER, "");
  receiveText(QNNsysvar::TAVIXSERVER, "");
  // Only with both names empty is no server configured; either one alone is enough, as the checks
  // before and after show.
  EXPECT_TRUE(d->noServerConfigured());
  receiveText(QNNsysvar::TAVIXSERVER, "dir.example.org");
  EXPECT_FALSE(d->noServerConfigured());
  // Two refreshes from before, then one each for the two emptied names and the new directory
  // server: 2 + 3 = 5.
  EXPECT_EQ(5, views.serverChanges);
  m->views = d;
}

// The network list

void putScan(QNTudpcommMsg& message, const std::vector<WifiScanResult>& results) {
  // One record per network, in the order the dispatcher reads it: name, 16-bit level, 32-bit
  // encryption code. The level must stay 16 bits wide, or the following records would be read from
  // the wrong place.
  for (const WifiScanResult& r : results)
    message.putString(r.ssid.text()).putU16(r.level).putU32(r.encryption);
}

// The level is narrowed to 16 bits as in the message, so -1 becomes 0xFFFF. The tests use this to
// reach the edge where a level is read as signed in one place and unsigned in another.
WifiScanResult net(const char* ssid, int level, uint32_t code) {
  WifiScanResult r;
  r.ssid = ssid;
  r.level = static_cast<uint16_t>(level);
  r.encryption = code;
  return r;
}

// Sends eight networks with one name twice and expects seven lines, strongest first. The levels
// and codes go beyond the usual range on purpose: 300, -1 and the code 200 must neither upset the
// order nor be read past the text table.
TEST_F(NetworkPages, TheNetworkListComesFromTheScanThroughTheDispatcher) {
  QNTudpcommMsg message(0, 2048);
  putScan(message, {net("Studio", 128, 3), net("Office", 255, 1), net("Studio", 90, 3),
                    net("Guest", 300, 0), net("Cellar", -1, 5), net("Lab", 20, 200),
                    net("Backstage", 60, 4), net("Attic", 10, 2)});
  dispatch(ipd_net_wifiScan, message);
  SSIDlist& list = *d->wifiList->list;
  // Of the two "Studio" entries the list's clean-up keeps one, here the one of level 90.
  struct Line {
    const char* ssid;
    int32_t flags;
    const char* encryption;
  };
  // A line's flags hold the level above the low eight bits and the encryption code in them:
  // "Studio" is 90 * 256 + 3 = 23043. For "Cellar" the level is taken as -1 here, giving -256 | 5
  // = -251, although the same 0xFFFF sorted it to the top.
  const Line lines[] = {
      // The list's order reads the level unsigned: 0xFFFF is the strongest.
      {"Cellar", -256 | 5, ""},        {"Guest", 300 << 8, "-"},
      {"Office", 255 << 8 | 1, "WEP"}, {"Studio", 90 << 8 | 3, "WPA2"},
      {"Backstage", 60 << 8 | 4, "?"}, {"Lab", 20 << 8 | 200, ""},
      {"Attic", 10 << 8 | 2, "WPA"},
  };
  ASSERT_EQ(7, list.itemCount());
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(lines[i].ssid, list.item(i)->text.text());
    EXPECT_EQ(lines[i].flags, list.item(i)->flags);
    // The low eight bits give the code back, also from a negative number: -251 & 0xFF is 5, which
    // has no text.
    EXPECT_STREQ(lines[i].encryption, SSIDlist::encryptionText(list.item(i)->flags & 0xFF));
  }
  EXPECT_EQ(0, list.selection());
}

// The gauge's black bar, measured in the kept picture: the dark pixels of the track on
// the middle row of each line.
constexpr const char* kGaugeReader = R"PY(
import sys
sys.path.insert(0, sys.argv[2])
import grey_png
w, h, depth, colour, rows = grey_png.read(sys.argv[1])
line, inset, first = int(sys.argv[3]), 5, 3
for n in range(int(sys.argv[4])):
    y = first + n * line + line // 2
    x0 = first + inset + 2
    print(sum(1 for x in range(x0, x0 + 24) if rows[y][x] == 0))
)PY";

// Checks the signal bars twice, as computed widths and as pixels counted in the kept picture. The
// networks go in by setNetworks() directly and stay in the given order, so the four counts can be
// compared line by line.
TEST_F(NetworkPages, GaugesEncryptionTextsAndCutNames) {
  QNTvector<WifiScanResult> results;
  for (const WifiScanResult& r :
       {net("Level128", 128, 0), net("Level255", 255, 1), net("Level300", 300, 3),
        net("Negative", -1, 200), net("A network whose name is far too long to be shown", 40, 5)})
    results.add(r);
  d->wifiList->setNetworks(results);
  SSIDlist& list = *d->wifiList->list;
  ASSERT_EQ(5, list.itemCount());
  // The reader measures the first four lines, so all four must be visible; with a larger font it
  // would otherwise count pixels outside the list.
  ASSERT_GE(list.visibleLines(), 4);
  // The track is 24 pixels wide and full at 255. Level 128 fills about half, 12 pixels; 300 is
  // held at 24 and a negative level at 0, so the bar never leaves its track.
  EXPECT_EQ(12, SSIDlist::barWidth(128));
  EXPECT_EQ(24, SSIDlist::barWidth(255));
  EXPECT_EQ(24, SSIDlist::barWidth(300));
  EXPECT_EQ(0, SSIDlist::barWidth(-1));
  const std::string png = picture(d->wifiList, "ui-network-list");
  // The script is written below the unit root, and real() gives the path under which the Python
  // process outside can open it.
  root_.writeFile("/tmp/gauge.py", kGaugeReader);
  int status = -1;
  const std::string out = qntest::commandOutput(
      {"python3", root_.real("/tmp/gauge.py"), png, std::string(QN_SOURCE_DIR) + "/tests/support",
       std::to_string(list.linePixels()), "4"},
      &status, {}, true);
  EXPECT_EQ(0, status) << out;
  // One number per line, for the levels 128, 255, 300 and -1. They agree with the barWidth()
  // results above, which shows that the drawing uses the same limits.
  EXPECT_EQ("12\n24\n24\n0\n", out);
  // Encryption codes above 4 and the names: "" and cut with "...".
  EXPECT_STREQ("", SSIDlist::encryptionText(5));
  EXPECT_STREQ("", SSIDlist::encryptionText(200));
  EXPECT_STREQ("", SSIDlist::encryptionText(-1));
  // Scrolls so that the fifth network, the one with the overlong name, gets into a picture of its
  // own; that picture is kept to be looked at and not measured.
  list.scrollTo(4);
  picture(d->wifiList, "ui-network-list-end");
}

// Choosing a network stores its name and an encryption method derived from its code. Codes 0, 1
// and 3 are kept; 2 becomes 3 and 4 becomes 0. The order of the cases counts, because a value is
// sent only when it differs from the one before.
TEST_F(NetworkPages, ChoosingANetworkSetsTheNameAndTheMethod) {
  QNTvector<WifiScanResult> results;
  for (const WifiScanResult& r : {net("Open", 200, 0), net("Wep", 180, 1), net("Wpa", 160, 2),
                                  net("Wpa2", 140, 3), net("Any", 120, 4)})
    results.add(r);
  d->wifiList->setNetworks(results);
  struct Case {
    int line;
    std::vector<std::string> sent;
    int32_t method;
  };
  const Case cases[] = {
      {3, {"0 15 22s='Wpa2' 21u=3"}, 3}, {3, {}, 3},  // the same network again: nothing resent
      {1, {"0 15 22s='Wep' 21u=1"}, 1},  {0, {"0 15 22s='Open' 21u=0"}, 0},
      {2, {"0 15 22s='Wpa' 21u=3"}, 3},  {4, {"0 15 22s='Any' 21u=0"}, 0},
  };
  (void)sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    show(d->wifi);
    // Goes through the browse button in every round, since committing a choice closes the list and
    // returns to the WiFi page.
    d->wifi->onButton(d->wifi->browseButton, 0);
    ASSERT_EQ(d->wifiList, top());
    SSIDlist& list = *d->wifiList->list;
    ASSERT_EQ(&list, focused(d->wifiList));
    // A fresh scan list is open at once; a list chosen from before opens on the press.
    if (!list.isEditing()) key(kPress);
    turnTo(list, c.line);
    key(kPress);  // commit
    EXPECT_EQ(d->wifi, top());
    // The name and the method have to arrive in one message, so the core never sees the new name
    // with the old method. Choosing the same network again sends nothing at all.
    EXPECT_EQ(c.sent, sent());
    EXPECT_EQ(c.method, static_cast<int32_t>(d->wifi->encryption->get()));
  }
  // Tentative and cancelled choices change nothing.
  d->wifi->onButton(d->wifi->browseButton, 0);
  // Remembers the name before the list is opened, turned one line on and cancelled. Turning the
  // knob is only a tentative choice, so the list must stay on top and the page must keep its
  // values.
  const std::string before = d->wifi->essid->text().text();
  key(kPress);
  key(kForward);
  EXPECT_EQ(d->wifiList, top());
  key(kEsc);
  EXPECT_EQ(before, d->wifi->essid->text().text());
  EXPECT_TRUE(sent().empty());
  // The same two reasons handed straight to the page's handler, to show that the page itself
  // ignores them and does not rely on the list keeping them back.
  d->wifi->valueChanged(d->wifiList->list, 0, 0, 1, kWicCancelled);
  d->wifi->valueChanged(d->wifiList->list, 0, 0, 1, kWicTentative);
  EXPECT_TRUE(sent().empty());
  // ESC on the list brings the WiFi page back.
  show(d->wifiList);
  key(kEsc);
  EXPECT_EQ(d->wifi, top());
}

// The directory-server page

TEST_F(NetworkPages, DeviceNameAndGroupFeedTheMainMenuAndTheNameLine) {
  // The name line is built from two variables as device@group, so a change of either rebuilds it.
  // The main menu shows the device name only and must not be marked for redrawing by a new group.
  RecordingViews views;
  m->views = &views;
  receiveText(QNNsysvar::DEVNAME, "Studio 1");
  receiveText(QNNsysvar::TAVIXGROUP, "Sports");
  EXPECT_STREQ("Studio 1", d->menu->deviceName.text());
  EXPECT_EQ("Studio 1@Sports", std::string(m->nameLine.text()));
  EXPECT_EQ("Studio 1@Sports", views.nameLines.back());
  // A committed group changes only the name line.
  d->menu->nameChanged = false;
  // Commits the group as typed text instead of receiving it, which covers the second way a
  // variable can change.
  auto* group = dynamic_cast<WICcTextbox2sv*>(inner(d->tavixServer, 1));
  group->setText("Music");
  group->setFocus(true);
  group->startEditing();
  WICkeyMsg commit(kPress);
  group->onKey(commit, false);
  EXPECT_EQ("Studio 1@Music", std::string(m->nameLine.text()));
  EXPECT_STREQ("Studio 1", d->menu->deviceName.text());
  EXPECT_FALSE(d->menu->nameChanged);
  // Only the group goes out. The device name and the first group came from the core and are not
  // echoed back.
  EXPECT_EQ(std::vector<std::string>{"0 15 19s='Music'"}, sent());
  // A name wider than 114 pixels is cut with "..." on the main menu, and the menu is
  // drawn whole once.
  receiveText(QNNsysvar::DEVNAME, "A very long device name for the main menu");
  const std::string cut = d->menu->deviceName.text();
  EXPECT_LT(cut.size(), std::string("A very long device name for the main menu").size());
  EXPECT_EQ("...", cut.substr(cut.size() - 3));
  // Works out the expected text with the same font and width as the menu instead of fixing it as a
  // string, so the check holds when the font's character widths change.
  QNTastr fitted("A very long device name for the main menu");
  (void)m->font("F9x5p").fitText(fitted, 1, R7menulist::kNameWidth, "...");
  EXPECT_EQ(std::string(fitted.text()), cut);
  EXPECT_TRUE(d->menu->nameChanged);
  GRCdisplay display(GRCpoint{256, 64});
  // Drawing is what clears the mark, so the menu is drawn in full once after a new name and not at
  // every later redraw.
  d->menu->redraw(display, {0, 0});
  EXPECT_FALSE(d->menu->nameChanged);
  m->views = d;
}

// The two buttons differ: activating sends the registration message and goes to the setup menu,
// while "Create Group" only opens the group page. The message for a new group leaves from that
// page, with the three texts in the order name, password, admin password.
TEST_F(NetworkPages, RegistrationAndGroupCreation) {
  (void)sent();
  show(d->tavixServer);
  d->tavixServer->onButton(d->tavixServer->activateButton, 0);
  EXPECT_EQ(std::vector<std::string>{"4 171"}, sent());
  EXPECT_EQ(d->setupMenu, top());
  show(d->tavixServer);
  d->tavixServer->onButton(d->tavixServer->createGroupButton, 0);
  EXPECT_EQ(d->tavixGroup, top());
  EXPECT_TRUE(sent().empty());
  // Three empty entries: the directory page first, then message 82 with three empty texts.
  keys({kForward, kForward, kForward});
  // Three steps from the first entry reach the fourth control. Opening the page by the button has
  // to put the focus on its first entry, or this count would be off.
  ASSERT_EQ(d->tavixGroup->createButton, focused(d->tavixGroup));
  key(kPress);
  EXPECT_EQ(d->tavixServer, top());
  // Empty entries are not held back on this side: the message goes out with three empty texts.
  EXPECT_EQ(std::vector<std::string>{"6 82 '' '' ''"}, sent());
  d->tavixGroup->name->setText("Choir");
  d->tavixGroup->password->setText("pw");
  d->tavixGroup->adminPassword->setText("admin");
  d->tavixGroup->onButton(d->tavixGroup->createButton, 0);
  EXPECT_EQ(std::vector<std::string>{"6 82 'Choir' 'pw' 'admin'"}, sent());
  // The entries keep their text after sending, so the operator can correct one and send again.
  EXPECT_STREQ("Choir", d->tavixGroup->name->text().text());
}

// Browsing

std::vector<QNTastr> names(std::initializer_list<const char*> list) {
  std::vector<QNTastr> out;
  for (const char* n : list) out.emplace_back(n);
  return out;
}

// Reads the lines in display order, so comparing the result checks the sorting as well as the
// content.
std::vector<std::string> items(const WICcMultiText1& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.itemCount(); ++i) out.emplace_back(list.itemText(i).text());
  return out;
}

// Only the exact spelling "public" is put first; "Public" is sorted like any other name. The order
// ignores case, so "alpha" comes before "Zulu". Each call replaces the list, and the empty last
// case brings back the hint.
TEST_F(NetworkPages, GroupsSortWithPublicFirst) {
  struct Case {
    std::vector<QNTastr> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {names({"Zulu", "public", "alpha"}), {"public", "alpha", "Zulu"}},
      {names({"Zulu", "Public", "alpha"}), {"alpha", "Public", "Zulu"}},
      {names({"beta", "Alpha", "public", "gamma"}), {"public", "Alpha", "beta", "gamma"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    d->browseGroups->showGroups(c.in);
    EXPECT_EQ(c.out, items(*d->browseGroups->list));
  }
  EXPECT_STREQ("Press 'Find Groups'\nto query server", d->browseGroups->list->emptyText.text());
}

// A mask without a wildcard at its end gets one: "ab" becomes "ab*" and an empty mask "*", while
// "ab%" and "ab*" stay as typed. The second half follows the answers back into the two lists.
TEST_F(NetworkPages, QueriesCarryTheirPatternsThroughTheDispatcher) {
  struct Case {
    const char* mask;
    const char* pattern;
  };
  const Case cases[] = {{"", "*"}, {"ab", "ab*"}, {"ab%", "ab%"}, {"ab*", "ab*"}};
  (void)sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    d->browseGroups->mask->setText(c.mask);
    show(d->browseGroups);
    d->browseGroups->onButton(d->browseGroups->findButton, 0);
    EXPECT_EQ(std::vector<std::string>{std::string("6 94 '") + c.pattern + "' 0xffffffff"}, sent());
    EXPECT_STREQ("Waiting for data...", d->browseGroups->list->emptyText.text());
    // The focus moves to the list with the query, so that the operator can choose as soon as the
    // answer is there.
    EXPECT_EQ(d->browseGroups->list, focused(d->browseGroups));
    d->browseDevices->group = "Studio";
    d->browseDevices->mask->setText(c.mask);
    d->browseDevices->onButton(d->browseDevices->browseButton, 0);
    // The third text is the group's password. It is empty here because nothing was typed and
    // "Studio" is not the unit's own group.
    EXPECT_EQ(
        std::vector<std::string>{std::string("6 96 '") + c.pattern + "' 'Studio' '' 0xffffffff"},
        sent());
  }
  // The answers through the dispatcher: message 13, then two messages 7 for one query.
  QNTudpcommMsg groups(0, 256);
  groups.putString("Zulu").putString("public").putString("alpha");
  dispatch(ipd_tel_groupList, groups);
  EXPECT_EQ((std::vector<std::string>{"public", "alpha", "Zulu"}), items(*d->browseGroups->list));
  QNTudpcommMsg first(0, 256);
  // Each device is a name, its group and one byte. This message has two devices and the next one a
  // third; the list must join them and sort the whole without regard to case: Amp, bench, Desk-2.
  first.putString("Desk-2")
      .putString("Studio")
      .putU8(1)
      .putString("bench")
      .putString("Studio")
      .putU8(0);
  dispatch(ipd_tel_clientList, first);
  QNTudpcommMsg second(0, 256);
  second.putString("Amp").putString("Studio").putU8(1);
  dispatch(ipd_tel_clientList, second);
  EXPECT_EQ((std::vector<std::string>{"Amp", "bench", "Desk-2"}), items(*d->browseDevices->list));
  // The first answer ends the waiting text. An empty list then invites a new query again instead
  // of seeming to wait for one.
  EXPECT_STREQ("Press 'Browse'\nto query server", d->browseDevices->list->emptyText.text());
  // The next browse starts empty.
  d->browseDevices->onButton(d->browseDevices->browseButton, 0);
  EXPECT_EQ(0, d->browseDevices->list->itemCount());
  EXPECT_STREQ("Waiting for data...", d->browseDevices->list->emptyText.text());
}

// The rule in its order: the public group, in any spelling, takes the fixed public password even
// if another was typed; then a typed password counts; then, for the unit's own group, the stored
// one; otherwise it stays empty. Group names are compared without regard to case.
TEST_F(NetworkPages, TheGroupPasswordRule) {
  receiveText(QNNsysvar::TAVIXGROUP, "Sports");
  receiveText(QNNsysvar::TAVIXPASSWD, "sp0rt");
  struct Case {
    const char* group;
    const char* entry;
    std::string password;
  };
  const Case cases[] = {
      {"public", "typed", publicGroupPassword()},
      {"PUBLIC", "", publicGroupPassword()},
      {"Public", "x", publicGroupPassword()},
      {"Studio", "typed", "typed"},
      {"Sports", "", "sp0rt"},
      {"sports", "", "sp0rt"},
      {"Sports", "own", "own"},
      {"Studio", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "/" + c.entry);
    d->browseDevices->group = c.group;
    d->browseDevices->password->setText(c.entry);
    EXPECT_EQ(c.password, std::string(d->browseDevices->groupPassword().text()));
  }
  // The password goes with the device query.
  (void)sent();
  // The query has to use the same rule: the entry is empty and the group is the unit's own, so the
  // stored password goes out.
  d->browseDevices->group = "Sports";
  d->browseDevices->password->setText("");
  d->browseDevices->mask->setText("");
  d->browseDevices->onButton(d->browseDevices->browseButton, 0);
  EXPECT_EQ(std::vector<std::string>{"6 96 '*' 'Sports' 'sp0rt' 0xffffffff"}, sent());
}

// Follows the operator's whole path: choose a group, choose a device, open the buddy editor, and
// back by ESC. The groups sort as public, Studio, so one step forward from the first line selects
// "Studio".
TEST_F(NetworkPages, FromAGroupToTheBuddyEditor) {
  d->browseGroups->showGroups(names({"Studio", "public"}));
  start(d->browseGroups);
  // The find button, then the list: committing "Studio" opens the device browser.
  key(kForward);
  ASSERT_EQ(d->browseGroups->list, focused(d->browseGroups));
  keys({kPress, kForward, kPress});
  EXPECT_EQ(d->browseDevices, top());
  EXPECT_EQ("Studio", std::string(d->browseDevices->group.text()));
  // The caption carries the group's name, so it has to be renewed each time the window comes up
  // for another group.
  EXPECT_EQ("Browse 'Studio'", std::string(d->browseDevices->browseButton->caption().text()));
  // The device list, a cancelled choice: the focus on "Add...".
  d->browseDevices->showDevices(names({"Desk-2", "Amp"}));
  start(d->browseDevices);
  key(kForward);
  ASSERT_EQ(d->browseDevices->list, focused(d->browseDevices));
  keys({kPress, kForward, kEsc});
  EXPECT_EQ(d->browseDevices->addButton, focused(d->browseDevices));
  EXPECT_EQ(d->browseDevices, top());
  EXPECT_EQ(0, d->browseDevices->list->selection());
  // Committed on Desk-2, then "Add...".
  d->browseDevices->list->notify(kWicTakeFocus, d->browseDevices->list);
  keys({kPress, kForward, kPress});
  EXPECT_EQ(d->browseDevices->addButton, focused(d->browseDevices));
  EXPECT_EQ("Desk-2", std::string(d->browseDevices->list->itemText(1).text()));
  // The buddy takes its group from the window and not from the list entry, which is only a name.
  // Its key name is the device name alone.
  const Buddy b = d->browseDevices->buddyFor("Desk-2");
  EXPECT_STREQ("Desk-2", b.name.text());
  EXPECT_STREQ("Studio", b.group.text());
  EXPECT_EQ(BuddyProtocol::kRVCP, b.protocol);
  EXPECT_STREQ("Desk-2", b.keyName().text());
  key(kPress);
  EXPECT_EQ(d->editBuddy, top());
  // An empty list: "Add..." does nothing.
  d->browseDevices->onButton(d->browseDevices->browseButton, 0);
  // A new browse has just emptied the list, so there is no device to add and the window must stay
  // on top.
  show(d->browseDevices);
  d->browseDevices->onButton(d->browseDevices->addButton, 0);
  EXPECT_EQ(d->browseDevices, top());
  // ESC: the device browser to the group browser, that to the contacts page.
  key(kEsc);
  EXPECT_EQ(d->browseGroups, top());
  key(kEsc);
  EXPECT_EQ(R7windowId::kContacts, top()->id);
}

// Device lists belong to the browse sent from the window: open from the browse button
// until the window comes up for another group; the list takes at most kMaxDevices.
TEST_F(NetworkPages, TheDeviceListTakesItsBrowsesAnswersUpToItsBound) {
  // setGroup() only prepares the window; the browse is open from the query on. The list has an
  // upper bound, and showDevices() returns how many names it had to refuse, so 0 means that all
  // were taken.
  d->browseDevices->setGroup("Studio");
  EXPECT_FALSE(d->browseDevices->browseOpen());
  d->browseDevices->onButton(d->browseDevices->browseButton, 0);
  EXPECT_TRUE(d->browseDevices->browseOpen());
  std::vector<QNTastr> many;
  // Leaves room for exactly six more, so that the next page of ten crosses the bound in its
  // middle: six are taken and four refused.
  for (int i = 0; i < R7browseDevices::kMaxDevices - 6; ++i)
    many.emplace_back(("Desk-" + std::to_string(i)).c_str());
  EXPECT_EQ(0, d->browseDevices->showDevices(many));
  // The next page fills the list; what is beyond it is refused.
  EXPECT_EQ(
      4, d->browseDevices->showDevices(names({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})));
  EXPECT_EQ(R7browseDevices::kMaxDevices, d->browseDevices->list->itemCount());
  // With the list full, all three names are refused and the count stays where it is.
  EXPECT_EQ(3, d->browseDevices->showDevices(names({"k", "l", "m"})));
  EXPECT_EQ(R7browseDevices::kMaxDevices, d->browseDevices->list->itemCount());
  // A new browse starts an empty list.
  d->browseDevices->onButton(d->browseDevices->browseButton, 0);
  EXPECT_EQ(0, d->browseDevices->list->itemCount());
  // Emptying the list also gives back its room: the first name of the new browse is taken again.
  EXPECT_EQ(0, d->browseDevices->showDevices(names({"Amp"})));
  d->browseDevices->setGroup("Sports");
  EXPECT_FALSE(d->browseDevices->browseOpen());
}

// Keeps one picture of each page to be looked at; the checks are only that a page can be shown and
// its picture written. The values received first fill the entries, including a masked password,
// and the zero push port brings out its "(disabled)" hint.
TEST_F(NetworkPages, EachPageAsAPicture) {
  receiveText(QNNsysvar::DEVNAME, "Studio 1");
  receiveText(QNNsysvar::TAVIXPASSWD, "secret");
  receive(QNNsysvar::ETH0IP, 'u', 0xC0A8010A);
  receive(QNNsysvar::ETH0MASK, 'u', 0xFFFFFF00);
  receive(QNNsysvar::PUSHPORT, 'u', 0);
  receive(QNNsysvar::HTTPPORT, 'l', 80);
  struct Shot {
    const char* name;
    R7win* window;
  };
  const Shot shots[] = {
      {"network", d->network},   {"lan", d->lan},
      {"wan", d->wan},           {"wifi", d->wifi},
      {"umts", d->umts},         {"sip", d->sip},
      {"tavix", d->tavixServer}, {"tavix-group", d->tavixGroup},
  };
  for (const Shot& s : shots) {
    // A window without pages counts as one, so it still gets a picture, with the ending page0. The
    // three pages of the network window give ui-network-page0 to ui-network-page2.
    const int pages = s.window->pageCount() > 0 ? s.window->pageCount() : 1;
    show(s.window);
    for (int p = 0; p < pages; ++p) {
      // showPage() is asked only of windows with pages; the group window is drawn as it stands.
      if (s.window->pageCount() > 0) {
        ASSERT_TRUE(s.window->showPage(p));
      }
      picture(s.window, std::string("ui-") + s.name + "-page" + std::to_string(p));
    }
  }
  d->browseGroups->showGroups(names({"Zulu", "public", "alpha"}));
  picture(d->browseGroups, "ui-browse-groups");
  d->browseDevices->setGroup("Studio");
  d->browseDevices->showDevices(names({"Desk-2", "Amp"}));
  picture(d->browseDevices, "ui-browse-devices");
}

}  // namespace
