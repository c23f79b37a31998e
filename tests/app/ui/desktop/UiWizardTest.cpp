// The setup wizard in a built user interface on a simulated board, driven by knob presses
// on its buttons: the question orders of every streaming interface and audio source, the
// exits, the restart and ESC; each step's texts and layout with and without the AES/EBU
// board; the answers loaded at the first press; the scan and stream lists; and the one
// message 15 with the registration and the restarts that applying sends, read back with
// python3's struct.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7helpTexts.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/UiFixture.h"
#include "app/ui/menus/R7menulist.h"
#include "app/ui/menus/R7setupEntry.h"
#include "app/ui/process/UIfrontpanel.h"
#include "app/ui/wizard/R7winWizard.h"
#include "app/ui/wizard/R7wizardLists.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/Capture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcLabel.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// Key codes as onPanelKey() takes them. Adding 0x100 to a code gives its release, so 14 is the
// knob going down and 270 the knob coming up.
constexpr int kPress = 14;
constexpr int kPressUp = 14 + 0x100;
constexpr int kEsc = 15;
constexpr int kHelp = 1;
// The press on the step's button that is neither a choice nor "Exit Wizard".
constexpr int kGo = -1;
// Negative like kGo, because values from 0 up are taken as indexes into the wizard's choices by
// press().
constexpr int kExitKey = -2;

// Each datagram (hex a line) as "<destination> <code> <items...>".
constexpr const char* kReader = R"PY(
import struct, sys
for line in open(sys.argv[1]):
    d = bytes.fromhex(line.strip())
    dest = struct.unpack_from('<H', d, 6)[0]
    code = struct.unpack_from('<I', d, 8)[0]
    at = 12
    out = [str(dest), str(code)]
    while code == 15 and at < len(d):
        vid, kind = struct.unpack_from('<II', d, at); at += 8
        if chr(kind) == 's':
            end = d.index(b'\0', at)
            value = repr(d[at:end].decode('latin-1')); at = end + 1
        elif chr(kind) == 'l':
            value = str(struct.unpack_from('<i', d, at)[0]); at += 4
        else:
            value = '%#x' % struct.unpack_from('<I', d, at)[0]; at += 4
        out.append('%d%s=%s' % (vid, chr(kind), value))
    if code == 46:
        out.append(str(struct.unpack_from('<I', d, at)[0])); at += 4
    if at != len(d):
        out.append('LEFT %d' % (len(d) - at))
    print(' '.join(out))
)PY";

// Reads the text from the same pool and default sub id as a reference, so the help tests compare
// the popup with the pool's entry and not with a copied string.
std::string helpText(int32_t id) {
  const QNTstringPool& pool = R7helpPool();
  return pool.lookup(id, pool.defaultSubId);
}

// Fixture that holds one panel with its desktop, wizard and model. d_, w_ and model_ are plain
// pointers taken from panel_, so build() fetches them anew for each new panel, and a pointer to a
// control kept across a build() is stale.
class UiWizard : public ::testing::Test {
 protected:
  void SetUp() override { build(2); }
  void TearDown() override {
    link_.reset();
    panel_.reset();
  }
  // A unit whose board logic reads type at 0xD000.
  void build(uint8_t type) {
    // Dropping the link and the panel first lets a test call build() many times, once per case.
    // Afterwards there is no link, so a test that reads datagrams has to call linkToCore() again.
    link_.reset();
    panel_.reset();
    platform::SimPanelConfig config;
    config.typeAtD000 = type;
    if (type != 2) {
      // The panel's logic then answers at the other base.
      config.typeAt0A00 = 2;
      config.versionAt0A00 = 1;
    }
    // The board is configured before the panel is created, because the wizard built below takes
    // its aesHardware flag from what the board answers.
    platform::SimPanel::configure(config);
    // Logging stays off except around the apply() calls whose log line a test captures; those
    // switch the mode to 1 and back.
    log_.setLogMode(0);
    panel_ = std::make_unique<UIfrontpanel>(&log_, [] { return int64_t{0}; });
    // The ASSERT macros of GoogleTest return from the enclosing function without a value, so the
    // helpers that use them have to return void.
    ASSERT_EQ(panel_->open(0), 0);
    panel_->buildUi();
    d_ = panel_->desktop();
    w_ = d_->wizard;
    model_ = d_->sysifc;
  }
  void linkToCore() {
    link_ = std::make_unique<QNTudpClient>();
    core_ = std::make_unique<uitest::CoreStandIn>();
    ASSERT_TRUE(core_->attach(*link_));
    model_->coreLink = link_.get();
  }
  // Goes through the main menu and leaves the wizard's step alone, so it also serves to come back
  // to a step after ESC.
  void open() {
    d_->menu->focusControl(R7winWizard::kId);
    ASSERT_EQ(d_->topWindow(), w_);
  }
  // Looks through the children of the whole step and not just of the page on show, so a button of
  // the second page is found without turning to it. Null means that the step does not offer the
  // caption.
  WICcCaptionButton* captioned(const char* caption) const {
    for (int i = 0; i < w_->childCount(); ++i) {
      auto* b = dynamic_cast<WICcCaptionButton*>(w_->child(i).control);
      if (b != nullptr && b->caption() == caption) return b;
    }
    return nullptr;
  }
  // The step's button that moves on without being a choice.
  WICcButtonBase* goButton() const {
    for (int i = 0; i < w_->childCount(); ++i) {
      auto* b = dynamic_cast<WICcButtonBase*>(w_->child(i).control);
      // "Exit Wizard" also moves on without being a choice, so it has to be left out by its
      // pointer.
      if (b == nullptr || b == w_->exitButton) continue;
      bool choice = false;
      // At step 15, for instance, "Restart the wizard" is choice 0 and exit is skipped above,
      // which leaves "Apply settings & exit wizard!" as the result.
      for (auto* c : w_->choices) choice = choice || c == b;
      if (!choice) return b;
    }
    // A step made up of choices and exit alone ends here; pressOn() then fails on the null
    // pointer.
    return nullptr;
  }
  // Brings the control's page up, focuses it and presses the knob.
  void pressOn(WICctrlBase* control) {
    ASSERT_NE(control, nullptr);
    // "OK" on the end screen puts the main menu on top. Opening the wizard again here lets one
    // list of presses run on past that point into the next round.
    if (d_->topWindow() != w_) open();
    // Steps without pages (0, 9, 13 and 16) report a count of 0, so the loop does nothing for them
    // and the control is focused as it stands.
    for (int p = 0; p < w_->pageCount(); ++p) {
      const auto& list = w_->page(p)->controls;
      for (int i = 0; i < list.count(); ++i) {
        if (*list.at(i) == control) w_->showPage(p);
      }
    }
    // The focus is asked for by message and then checked, since the knob press goes to the
    // desktop, not to the control. Without the check a refused focus would press some other
    // button.
    control->notify(kWicTakeFocus, control);
    ASSERT_EQ(w_->focusedChild(), control);
    d_->onPanelKey(kPress);
    d_->onPanelKey(kPressUp);
  }
  // Turns one number of a press list into a button: kGo, kExitKey, or an index into the choices of
  // the step now shown. The index is not range checked, so it has to fit that step.
  void press(int what) {
    if (what == kGo) {
      pressOn(goButton());
    } else if (what == kExitKey) {
      pressOn(w_->exitButton);
    } else {
      pressOn(w_->choices[what]);
    }
  }
  // Presses in turn and gives the step after each.
  std::vector<int> run(const std::vector<int>& presses) {
    // Holds one step number per press, so an expected list is as long as its press list.
    std::vector<int> steps;
    for (int p : presses) {
      press(p);
      steps.push_back(w_->step);
    }
    return steps;
  }
  std::string popupText() const { return d_->popup->text().text(); }
  std::string questionText() const {
    // Child 0 of a step is expected to be its question. If it is no label the text comes back
    // empty, and the comparison in the test fails instead of the cast.
    auto* label = dynamic_cast<WICcLabel*>(w_->child(0).control);
    std::string text = label != nullptr ? label->text() : "";
    // The label breaks its lines in place.
    for (char& c : text) c = c == '\r' ? ' ' : c;
    // Just '\r' has become a space; a '\n' that belongs to the text stays, as in the welcome text
    // of step 0.
    return text;
  }
  // Lit pixels of the wizard's picture in a rectangle.
  int lit(int x, int y, int width, int height) {
    // Draws the wizard into a canvas of its own, cleared to 0, so nothing but the wizard's own
    // pixels can count.
    GRCdisplay canvas({256, 64});
    canvas.clear(0);
    w_->draw(canvas, {0, 0});
    int n = 0;
    // A pixel counts when its low four bits are not 0, and a row is 256 entries long. The
    // rectangle is not clipped and has to lie within 256 x 64: lit(0, 50, 240, 12) reads rows 50
    // to 61.
    for (int yy = y; yy < y + height; ++yy)
      for (int xx = x; xx < x + width; ++xx) n += (canvas.pixels()[yy * 256 + xx] & 15) != 0;
    return n;
  }
  // Takes the datagrams that arrived since the last call and gives one decoded line for each. In
  // "0 15 7l=0" the destination is 0, the code 15, and variable 7 of kind 'l' has the value 0.
  // Kinds other than 's' and 'l' are printed in hex. Bytes the reader did not consume add "LEFT
  // n", so a bare "4 171" also shows that nothing follows the code.
  std::vector<std::string> sent() {
    const std::vector<std::string> datagrams = core_->drain();
    root_.writeFile("/tmp/datagrams.hex", uitest::hexLines(datagrams));
    root_.writeFile("/tmp/reader.py", kReader);
    int status = -1;
    const std::string out = qntest::commandOutput(
        {"python3", root_.real("/tmp/reader.py"), root_.real("/tmp/datagrams.hex")}, &status, {},
        true);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    // Splits at the newlines. A last line without one gives npos for end: substr() then takes the
    // rest, and at is set to the size, which ends the loop.
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      lines.push_back(out.substr(at, end - at));
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }

  // Members are destroyed in reverse order, so log_, whose address the panel was given, outlives
  // panel_.
  qntest::UnitRoot root_;
  uitest::ManualTimerHost host_;
  IPClogger log_{"UI"};
  std::unique_ptr<uitest::CoreStandIn> core_;
  std::unique_ptr<QNTudpClient> link_;
  std::unique_ptr<UIfrontpanel> panel_;
  R7desktop* d_ = nullptr;
  R7winWizard* w_ = nullptr;
  R7sysifc* model_ = nullptr;
};

// The question orders of a first run, DHCP answered Yes.
struct Path {
  const char* name;
  std::vector<int> presses;
  // The step expected after the press at the same index; the opening step 0 is not listed.
  std::vector<int> steps;
};

// The numbers in presses are choice indexes. "LAN analog" reads: continue to 1, wired LAN (3) to
// 2, analog (0) to 5, DHCP Yes (0) to 15, apply to 16, OK to 0. Steps 4 (web access) and 3 (SIP)
// come up for analog audio over WAN, WiFi or UMTS, not for LAN or TL audio. A Yes to web access
// brings in the LAN question 5 as well, and a Yes to SIP adds step 14.
const Path kFirstRuns[] = {
    {"LAN analog", {kGo, 3, 0, 0, kGo, kGo}, {1, 2, 5, 15, 16, 0}},
    {"LAN AES/EBU", {kGo, 3, 2, 0, kGo, kGo}, {1, 2, 5, 15, 16, 0}},
    {"LAN TL", {kGo, 3, 1, 0, kGo, kGo, kGo, kGo}, {1, 2, 5, 12, 13, 15, 16, 0}},
    {"WAN analog, SIP", {kGo, 0, 0, 1, 0, 0, kGo, kGo, kGo}, {1, 2, 4, 3, 7, 14, 15, 16, 0}},
    {"WAN analog, web", {kGo, 0, 0, 0, 1, 0, 0, kGo, kGo}, {1, 2, 4, 3, 5, 7, 15, 16, 0}},
    {"WAN fixed", {kGo, 0, 0, 1, 1, 1, kGo, kGo, kGo}, {1, 2, 4, 3, 7, 8, 15, 16, 0}},
    {"LAN fixed", {kGo, 3, 0, 1, kGo, kGo, kGo}, {1, 2, 5, 6, 15, 16, 0}},
    {"WiFi TL", {kGo, 1, 1, 0, kGo, kGo, kGo, kGo, kGo, kGo}, {1, 2, 5, 9, 10, 12, 13, 15, 16, 0}},
    {"WiFi analog", {kGo, 1, 0, 1, 1, kGo, kGo, kGo}, {1, 2, 4, 3, 9, 10, 15, 16}},
    {"UMTS analog", {kGo, 2, 0, 1, 1, kGo, kGo, kGo}, {1, 2, 4, 3, 11, 15, 16, 0}},
};

TEST_F(UiWizard, FirstRunsAskTheirQuestionsInOrder) {
  for (const Path& path : kFirstRuns) {
    SCOPED_TRACE(path.name);
    // A new wizard for each path, because answers outlive a run: a SIP Yes from one path would add
    // step 14 to the next.
    build(2);
    open();
    EXPECT_EQ(w_->step, 0);
    EXPECT_EQ(run(path.presses), path.steps);
  }
}

TEST_F(UiWizard, TheSipAnswerOfAnEarlierRunDecidesTheAccountStep) {
  open();
  EXPECT_EQ(run({kGo, 0, 0, 1, 0, 0, kGo, kGo, kGo}),
            (std::vector<int>{1, 2, 4, 3, 7, 14, 15, 16, 0}));
  // Later runs that skip the SIP question keep its Yes.
  EXPECT_EQ(run({kGo, 3, 0, 0, kGo, kGo, kGo}), (std::vector<int>{1, 2, 5, 14, 15, 16, 0}));
  // This run stops on the end screen, step 16. The first kGo of the next run is therefore its
  // "OK", and that run's expected list begins with 0.
  EXPECT_EQ(run({kGo, 1, 1, 0, kGo, kGo, kGo, kGo, kGo, kGo}),
            (std::vector<int>{1, 2, 5, 9, 10, 12, 13, 14, 15, 16}));
  // Answered No, it is gone again.
  EXPECT_EQ(run({kGo, kGo, 2, 0, 1, 1, kGo, kGo}), (std::vector<int>{0, 1, 2, 4, 3, 11, 15, 16}));
}

TEST_F(UiWizard, ExitShowsTheEndScreenWithoutApplying) {
  // The lists lead to steps 1, 2, 4, 3, 6, 13, 15, 15, 11 and 10. The last one goes on past step
  // 9, which has no "Exit Wizard" button.
  const std::vector<std::vector<int>> toStep = {{kGo},
                                                {kGo, 3},
                                                {kGo, 0, 0},
                                                {kGo, 0, 0, 1},
                                                {kGo, 3, 0, 1},
                                                {kGo, 3, 1, 0, kGo},
                                                {kGo, 3, 1, 0, kGo, kGo},
                                                {kGo, 3, 0, 0},
                                                {kGo, 2, 0, 1, 1},
                                                {kGo, 1, 0, 1, 1, kGo}};
  for (const auto& presses : toStep) {
    build(2);
    linkToCore();
    open();
    run(presses);
    // Placed after the run so that a failure message names the step that was reached.
    SCOPED_TRACE(w_->step);
    ASSERT_NE(w_->exitButton, nullptr);
    press(kExitKey);
    EXPECT_EQ(w_->step, 16);
    EXPECT_TRUE(sent().empty());
    // Starts at a value the variable is not expected to have, so the 0 below has to come from
    // getSlong().
    int32_t value = -1;
    EXPECT_EQ(model_->variables.getSlong(QNNsysvar::STREAMIFC, value), 0);
    EXPECT_EQ(value, 0);
    // "OK": the welcome step under the main menu.
    press(kGo);
    EXPECT_EQ(w_->step, 0);
    EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->menu));
  }
}

TEST_F(UiWizard, RestartKeepsTheAnswersAndEscKeepsTheStep) {
  open();
  run({kGo, 3, 0, 0});
  ASSERT_EQ(w_->step, 15);
  w_->nameEntry->setText("Studio 4");
  // The name was put into the entry only; the press has to carry it from there into the answers
  // before the step's controls go.
  press(0);  // "Restart the wizard"
  EXPECT_EQ(w_->step, 0);
  EXPECT_EQ(w_->answers.deviceName, QNTastr("Studio 4"));
  EXPECT_EQ(w_->answers.interface, R7winWizard::kWiredLan);
  // The first kGo passes the welcome step again. It must not load the variables a second time, or
  // "Studio 4" would be overwritten.
  run({kGo, 3, 0, 0});
  EXPECT_EQ(w_->nameEntry->text(), QNTastr("Studio 4"));

  // ESC brings the main menu; coming back shows the same step and texts.
  d_->onPanelKey(kEsc);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->menu));
  open();
  EXPECT_EQ(w_->step, 15);
  EXPECT_EQ(w_->nameEntry->text(), QNTastr("Studio 4"));
}

// The same menu button is pressed twice. No question is answered in between, so it is the wizard
// taking the focus that sets the flag and sends the second press to the setup menu.
TEST_F(UiWizard, TakingTheFocusMarksSetupDone) {
  EXPECT_EQ(model_->setupDone.get(), 0);
  // "Setup" of the main menu opens the wizard while variable 79 is 0.
  d_->menu->buttons[3]->notify(kWicTakeFocus, d_->menu->buttons[3]);
  d_->onPanelKey(kPress);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(w_));
  EXPECT_EQ(model_->setupDone.get(), 1);
  d_->onPanelKey(kEsc);
  d_->menu->buttons[3]->notify(kWicTakeFocus, d_->menu->buttons[3]);
  d_->onPanelKey(kPress);
  EXPECT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->setupMenu));
}

// Layout

struct StepText {
  std::vector<int> presses;
  int step;
  const char* question;
  // The caption buttons in child order, over all pages of the step.
  std::vector<const char*> captions;
};

TEST_F(UiWizard, EachStepShowsItsQuestionAndControls) {
  const StepText steps[] = {
      {{}, 0, "Welcome to the Setup Wizard!\nPress '1' to get more information.", {"Continue..."}},
      {{kGo},
       1,
       "What will be the network streaming interface used to exchange the (usually) encoded "
       "audio with the distant peer?",
       {"Wired WAN connector", "Wifi/WLAN USB stick", "UMTS/EVDO USB stick",
        "Wired LAN/Tessline connector", "Exit Wizard"}},
      {{kGo, 0},
       2,
       "How do you get audio to/from the Orvane?",
       {"Analog XLR connectors", "Tessline IP-audio", "AES/EBU XLR connector", "Exit Wizard"}},
      {{kGo, 0, 0, 0},
       3,
       "Do you want to register the Orvane with a SIP (session initiation protocol) server?",
       {"Yes", "No", "Exit Wizard"}},
      {{kGo, 0, 0},
       4,
       "Do you want to access the unit's web interface thru the LAN Eth connector?",
       {"Yes", "No", "Exit Wizard"}},
      {{kGo, 3, 0},
       5,
       "Is the LAN Eth interface configured using DHCP?",
       {"Yes", "No - I will provide IP numbers", "Exit Wizard"}},
      {{kGo, 3, 0, 1}, 6, "Please enter LAN interface parameters:", {"Continue...", "Exit Wizard"}},
      {{kGo, 0, 0, 1, 1},
       7,
       "Is the WAN Eth interface configured using DHCP?",
       {"Yes", "No - I will provide IP numbers", "Exit Wizard"}},
      {{kGo, 0, 0, 1, 1, 1},
       8,
       "Please enter WAN interface parameters:",
       {"Continue...", "Exit Wizard"}},
      {{kGo, 1, 0, 1, 1}, 9, "(Re-)Insert WiFi stick and select network:", {"Continue..."}},
      {{kGo, 1, 0, 1, 1, kGo}, 10, "No WiFi network selected!", {"Continue...", "Exit Wizard"}},
      {{kGo, 2, 0, 1, 1}, 11, "Please enter UMTS/EVDO parameters:", {"Continue...", "Exit Wizard"}},
      {{kGo, 3, 1, 0},
       12,
       "Enter the Tessline stream number for the decoded audio from the Orvane:",
       {"Continue...", "Exit Wizard"}},
      {{kGo, 3, 1, 0, kGo},
       13,
       "Enter TL stream number feeding the Orvane encoder:",
       {"Continue...", "Exit Wizard"}},
      {{kGo, 0, 0, 1, 0, 0},
       14,
       "Please enter SIP server registration parameters:",
       {"Continue...", "Exit Wizard"}},
      {{kGo, 3, 0, 0},
       15,
       "Please enter a suitable device name for this unit:",
       {"Apply settings & exit wizard!", "Restart the wizard", "Exit Wizard"}},
      {{kGo, kExitKey},
       16,
       "You can go back to the wizard any time by selecting 'Setup Wizard' in the Setup menu "
       "page!",
       {"OK"}},
  };
  for (const StepText& s : steps) {
    SCOPED_TRACE(s.step);
    build(2);
    open();
    run(s.presses);
    ASSERT_EQ(w_->step, s.step);
    EXPECT_EQ(questionText(), s.question);
    std::vector<std::string> captions;
    for (int i = 0; i < w_->childCount(); ++i) {
      auto* b = dynamic_cast<WICcCaptionButton*>(w_->child(i).control);
      if (b != nullptr) captions.emplace_back(b->caption().text());
    }
    EXPECT_EQ(captions, std::vector<std::string>(s.captions.begin(), s.captions.end()));
    // The question is lit; the window carries the scroll indicator unless the step fills it.
    EXPECT_GT(lit(0, 0, s.step == 13 ? 126 : 245, s.step == 9 ? 11 : 32), 50);
    // Steps 9 and 13, which show a list, and the end screen 16 do without the scroll indicator and
    // without pages.
    const bool wide = s.step == 9 || s.step == 13 || s.step == 16;
    EXPECT_EQ(w_->scrollbar.width, wide ? 0 : 6);
    // Step 0 has no pages either but keeps the 6 pixel indicator. Of the remaining steps, 11 needs
    // three pages and the others two.
    EXPECT_EQ(w_->pageCount(), s.step == 0 || wide ? 0
                               : (s.step == 6 || s.step == 8 || s.step == 11 || s.step == 14)
                                   ? (s.step == 11 ? 3 : 2)
                                   : 2);
  }
}

// Runs the audio question on both board types: type 2 offers the AES/EBU choice, type 1 does not.
// The pixel checks work in rows of 16, starting 2 pixels in and 12 high, so row 1 is read at 18 to
// 29 and row 3 at 50 to 61.
TEST_F(UiWizard, TheAesChoiceFollowsTheBoard) {
  for (const uint8_t type : {uint8_t{2}, uint8_t{1}}) {
    SCOPED_TRACE(type);
    build(type);
    open();
    EXPECT_EQ(w_->aesHardware, type == 2);
    run({kGo, 0});
    ASSERT_EQ(w_->step, 2);
    EXPECT_EQ(captioned("AES/EBU XLR connector") != nullptr, type == 2);
    ASSERT_EQ(w_->pageCount(), 2);
    // y counts within the page. The AES/EBU choice takes row 0 of the second page and pushes exit
    // to row 1, y 16; without it exit moves up to row 0. There are two pages either way.
    EXPECT_EQ(w_->exitButton->y, type == 2 ? 16 : 0);
    ASSERT_TRUE(w_->showPage(1));
    // Second page: row 0 lit on both boards, row 1 only with the AES/EBU choice.
    EXPECT_GT(lit(0, 2, 240, 12), 30);
    EXPECT_EQ(lit(0, 18, 240, 12) > 30, type == 2);
    ASSERT_TRUE(w_->showPage(0));
    // First page: both choices in rows 2 and 3.
    EXPECT_GT(lit(0, 34, 240, 12), 30);
    EXPECT_GT(lit(0, 50, 240, 12), 30);
  }
}

TEST_F(UiWizard, HelpOnContinueAndOnExit) {
  open();
  d_->onPanelKey(kHelp);
  ASSERT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->popup));
  EXPECT_EQ(popupText(), helpText(R7winWizard::kWelcomeHelp)) << popupText();
  d_->onPanelKey(kEsc);
  // ESC closes the help; the wizard is then brought up through the menu again, whatever window ESC
  // left on top.
  open();
  press(kGo);
  w_->exitButton->notify(kWicTakeFocus, w_->exitButton);
  // The exit button is on the second page. After the page is turned the focus is asked for once
  // more, since the help shown has to be that of the exit button.
  w_->showPage(1);
  w_->exitButton->notify(kWicTakeFocus, w_->exitButton);
  d_->onPanelKey(kHelp);
  ASSERT_EQ(d_->topWindow(), static_cast<WICctrlBase*>(d_->popup));
  EXPECT_EQ(popupText(), helpText(R7winWizard::kExitHelp)) << popupText();
}

// Loading, on a wizard of its own whose model has the variables the test gives it.

WICcButtonBase* goButtonOf(const R7winWizard& w) {
  // The same search as the fixture's goButton(), for a wizard that has no panel around it.
  for (int i = 0; i < w.childCount(); ++i) {
    auto* b = dynamic_cast<WICcButtonBase*>(w.child(i).control);
    if (b == nullptr || b == w.exitButton) continue;
    bool choice = false;
    for (auto* c : w.choices) choice = choice || c == b;
    if (!choice) return b;
  }
  return nullptr;
}

TEST(UiWizardAlone, AnswersAreLoadedAtTheFirstPressOnly) {
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  // Declared before the variables that are attached to it, so these are destroyed first and the
  // model last.
  R7sysifc model(nullptr, false, nullptr);
  QNTsvarUlong ip(QNNsysvar::ETH0IP, nullptr, 0x0A000002);
  QNTsvarSlong xmt(QNNsysvar::TLXMT, nullptr, 25);
  QNTsvarString name(QNNsysvar::DEVNAME, nullptr);
  // Variable 47 of another type than the wizard reads.
  QNTsvarString oddReceive(QNNsysvar::TLRCV, nullptr);
  (void)name.set("Studio 1");
  (void)oddReceive.set("12");
  // Gives the model just these four variables. What the wizard looks for beyond them is unknown to
  // it, which is the case the preset answers below test.
  for (QNTsvarBase* v : std::initializer_list<QNTsvarBase*>{&ip, &xmt, &name, &oddReceive})
    ASSERT_EQ(v->attach(&model.variables, v->id(), nullptr), 1);
  R7winWizard w(&model);
  // Preset to tell "not loaded" from "loaded as empty": 9 has to survive the string variable "12"
  // of the wrong type, and "kept" a variable that does not exist.
  w.answers.tlReceive = 9;
  w.answers.sipUser = "kept";  // variable 33 is unknown here
  EXPECT_FALSE(w.answersLoaded);
  EXPECT_EQ(w.answers.lan[0], 0u);
  // The button handler is called directly, as no desktop exists to pass a key on. This first press
  // loads the answers and then moves to step 1.
  w.onButton(goButtonOf(w), 0);
  EXPECT_TRUE(w.answersLoaded);
  EXPECT_EQ(w.step, 1);
  EXPECT_EQ(w.answers.lan[0], 0x0A000002u);
  EXPECT_EQ(w.answers.tlTransmit, 25);
  EXPECT_EQ(w.answers.deviceName, QNTastr("Studio 1"));
  EXPECT_EQ(w.answers.tlReceive, 9);
  EXPECT_EQ(w.answers.sipUser, QNTastr("kept"));
  // Later changes of the variables are not taken.
  (void)name.set("Studio 2");
  ip.set(0x0A000009);
  for (int choice : {3, 0, 1}) w.onButton(w.choices[choice], 0);
  ASSERT_EQ(w.step, 6);
  EXPECT_EQ(w.addressEntries[0]->value(), 0x0A000002u);
  EXPECT_EQ(w.answers.deviceName, QNTastr("Studio 1"));
}

TEST(UiWizardAlone, ABoardWithoutPortAccessHasNoAesChoice) {
  qntest::UnitRoot root;
  platform::SimPanelConfig config;
  // With port access refused the board type cannot be read, and the wizard has to take that as a
  // board without AES/EBU. The fault is configured before the wizard exists because the flag is
  // checked right after construction.
  config.faults = platform::SimPanel::kNoPortAccess;
  platform::SimPanel::configure(config);
  uitest::ManualTimerHost host;
  R7sysifc model(nullptr, false, nullptr);
  R7winWizard w(&model);
  EXPECT_FALSE(w.aesHardware);
}

TEST_F(UiWizard, TransmitStepTakesTheTypedNumber) {
  open();
  run({kGo, 3, 1, 0});
  ASSERT_EQ(w_->step, 12);
  EXPECT_TRUE(w_->transmitEntry->text().isEmpty());
  EXPECT_EQ(lit(0, 32, 240, 16) > 0, true);
  // Typing 2 and 5 into the entry.
  w_->transmitEntry->notify(kWicTakeFocus, w_->transmitEntry);
  // The first knob press opens the entry for editing, the digits append to "25", and the second
  // press commits it. The answer itself changes when the step is left with kGo.
  d_->onPanelKey(kPress);
  d_->onPanelKey(2);
  d_->onPanelKey(5);
  d_->onPanelKey(kPress);
  EXPECT_EQ(w_->transmitEntry->text(), QNTastr("25"));
  press(kGo);
  EXPECT_EQ(w_->answers.tlTransmit, 25);
  ASSERT_EQ(w_->step, 13);
}

TEST_F(UiWizard, ReceiveStepPreselectsTheHeldStream) {
  // Each entry is number, name and a flag. The four cover a 0, a positive and a negative number
  // with the flag set, and a number with the flag clear.
  QNTvector<QNTtlStrmMgrBase::STI> list;
  list.add({0, "No Input", false});
  list.add({12, "Studio A", true});
  list.add({-7, "Return", true});
  list.add({33, "Unavailable", false});
  w_->setStreams(list);
  w_->answers.tlReceive = 12;
  // Marks the answers as loaded, so the first press does not load over the 12 set above.
  w_->answersLoaded = true;
  open();
  run({kGo, 3, 1, 0, kGo});
  ASSERT_EQ(w_->step, 13);
  ASSERT_EQ(w_->receiveList->itemCount(), 4);
  // Line texts are built from number and flag. A negative number loses its sign and gains "To:",
  // so -7 becomes "7 To: Return"; a clear flag adds a question mark, as in "33? Unavailable", but
  // not for number 0.
  EXPECT_EQ(w_->receiveList->item(0)->text, QNTastr("0 No Input"));
  EXPECT_EQ(w_->receiveList->item(2)->text, QNTastr("7 To: Return"));
  EXPECT_EQ(w_->receiveList->item(3)->text, QNTastr("33? Unavailable"));
  EXPECT_EQ(w_->receiveList->selection(), 1);
  // No new choice keeps the answer.
  press(kGo);
  EXPECT_EQ(w_->answers.tlReceive, 12);

  // A committed choice of line 2 takes -7.
  run({0, kGo, 3, 1, 0, kGo});
  ASSERT_EQ(w_->step, 13);
  w_->receiveList->notify(kWicTakeFocus, w_->receiveList);
  d_->onPanelKey(kPress);
  d_->onPanelKey(13);
  d_->onPanelKey(kPress);
  // The choice keeps the signed number although the line shows 7 without its sign.
  EXPECT_EQ(w_->receiveList->chosenStream, -7);
  press(kGo);
  EXPECT_EQ(w_->answers.tlReceive, -7);
}

// Makes a scan result in the order of the names, with levels falling by 50: three names get 200,
// 150 and 100. It is good for five names; a sixth would wrap the unsigned level round to 65486.
QNTvector<WifiScanResult> scan(std::initializer_list<const char*> names) {
  QNTvector<WifiScanResult> list;
  uint16_t level = 200;
  for (const char* n : names) {
    WifiScanResult r;
    r.ssid = n;
    r.level = level;
    r.encryption = 3;
    level = static_cast<uint16_t>(level - 50);
    list.add(r);
  }
  return list;
}

TEST_F(UiWizard, TheScanListFollowsAtItsStepOnly) {
  open();
  // Set before step 9 is reached, so the wizard can do no more than keep it; the list made on
  // arrival has to show it.
  w_->setNetworks(scan({"Office"}));
  run({kGo, 1, 0, 1, 1});
  ASSERT_EQ(w_->step, 9);
  ASSERT_EQ(w_->networkList->itemCount(), 1);
  // A scan while shown refills the list and opens it.
  w_->setNetworks(scan({"Studio", "Garden", "Lab"}));
  ASSERT_EQ(w_->networkList->itemCount(), 3);
  // The new list starts on its first line and is already open, so key 13 below moves to "Garden"
  // without a press to open it first.
  EXPECT_EQ(w_->networkList->selection(), 0);
  EXPECT_TRUE(w_->networkList->isEditing());
  d_->onPanelKey(13);
  d_->onPanelKey(kPress);
  EXPECT_EQ(w_->networkList->chosenName, QNTastr("Garden"));
  press(kGo);
  EXPECT_EQ(w_->step, 10);
  EXPECT_EQ(questionText(), "Enter password for 'Garden':");
  EXPECT_TRUE(w_->keyEntry->masked());
  // Elsewhere a scan only updates the copy.
  w_->setNetworks(scan({"Other"}));
  // The new scan replaced the three held networks, while the wizard stays at the password step for
  // "Garden".
  EXPECT_EQ(w_->networks.count(), 1);
  d_->onPanelKey(kEsc);
  open();
  EXPECT_EQ(w_->step, 10);

  // The next visit of step 9 shows the copy with the answer selected when it is there.
  w_->setNetworks(scan({"Lab", "Garden"}));
  // Exit to 16, OK to 0, then a full WiFi round back to 9. The answer "Garden" survives the exit
  // and the new round.
  run({kExitKey, kGo, kGo, 1, 0, 1, 1});
  ASSERT_EQ(w_->step, 9);
  EXPECT_EQ(w_->networkList->selection(), 1);
  // The list was filled on arrival and not by a scan while shown, so it is not opened for editing.
  EXPECT_FALSE(w_->networkList->isEditing());
}

TEST_F(UiWizard, AnEmptyScanKeepsThePreviousName) {
  open();
  // No scan has been set, so step 9 has an empty list; kGo still moves on to 10 with no name
  // chosen.
  run({kGo, 1, 0, 1, 1, kGo});
  ASSERT_EQ(w_->step, 10);
  EXPECT_EQ(questionText(), "No WiFi network selected!");
  // Stands for a name from before. Passing step 9 with an empty list must leave it alone, as the
  // next question shows.
  w_->answers.wifiName = "Home";
  run({kExitKey, kGo, kGo, 1, 0, 1, 1, kGo});
  EXPECT_EQ(questionText(), "Enter password for 'Home':");
}

// Applying

struct ApplyCase {
  const char* name;
  R7winWizard::Answers answers;
  // The expected lines as sent() gives them, in the order of sending.
  std::vector<std::string> lines;
  // The tail of the log line, which names the interfaces to restart as a bit mask.
  const char* mask;
};

// The answers functions fill the struct directly, as if the steps had been gone through; fields
// left out keep their defaults.
R7winWizard::Answers wifiAnalog() {
  R7winWizard::Answers a;
  a.interface = R7winWizard::kWifi;
  a.wifiName = "Studio";
  a.wifiKey = "secret";
  a.wifiEncryption = 3;
  a.deviceName = "Unit 7";
  return a;
}

R7winWizard::Answers lanFixedTl() {
  R7winWizard::Answers a;
  a.interface = R7winWizard::kWiredLan;
  a.tlAudio = true;
  a.audioSource = R7winWizard::kTlAudio;
  a.lan[0] = 0xC0A80102;
  a.lan[1] = 0xFFFFFF00;
  a.lan[2] = 0xC0A80101;
  a.lan[3] = 0x08080808;
  a.tlTransmit = 25;
  a.tlReceive = -7;
  a.deviceName = "Studio 2";
  return a;
}

R7winWizard::Answers wanWebDhcp() {
  R7winWizard::Answers a;
  a.interface = R7winWizard::kWiredWan;
  // Web access brings the LAN settings into a WAN setup: variable 7 is sent next to 12, and both
  // interfaces are restarted.
  a.webAccess = true;
  a.lanDhcp = true;
  a.wanDhcp = true;
  a.audioSource = R7winWizard::kAesEbu;
  a.deviceName = "Road";
  return a;
}

R7winWizard::Answers umtsSip() {
  R7winWizard::Answers a;
  a.interface = R7winWizard::kUmts;
  a.umtsCountry = 2;
  a.umtsProtocol = 1;
  // Entries 2 and 3 stay empty and are still sent, as 53s='' and 54s=''. A message thus carries
  // all five texts, whether filled or not.
  a.umts[0] = "*99#";
  a.umts[1] = "1234";
  a.umts[4] = "apn.example";
  a.sipRegistration = true;
  a.sipServer = "sip.example";
  a.sipUser = "alice";
  a.sipPassword = "pw";
  a.deviceName = "Mobile";
  return a;
}

// Covers one setup per streaming interface. The message lists just the variables that belong to
// the setup and ends with the device name and the interface number. Each bit of the logged mask
// has its own restart: mask 4 is bit 2 and gives "9 46 2", mask 3 is bits 0 and 1 and gives "9 46
// 0" and "9 46 1".
TEST_F(UiWizard, ApplySendsOneMessageThenRegistersAndRestarts) {
  const ApplyCase cases[] = {
      {"WiFi analog",
       wifiAnalog(),
       {"0 15 22s='Studio' 23s='secret' 21u=0x3 45l=0 2s='Unit 7' 28l=2", "4 171", "9 46 2"},
       "mask = 4"},
      {"LAN fixed TL",
       lanFixedTl(),
       {"0 15 7l=0 3u=0xc0a80102 4u=0xffffff00 5u=0xc0a80101 6u=0x8080808 46l=25 47l=-7 45l=1 "
        "2s='Studio 2' 28l=0",
        "4 171", "9 46 0"},
       "mask = 1"},
      {"WAN web DHCP",
       wanWebDhcp(),
       {"0 15 7l=1 12l=1 45l=2 2s='Road' 28l=1", "4 171", "9 46 0", "9 46 1"},
       "mask = 3"},
      {"UMTS SIP",
       umtsSip(),
       {"0 15 49u=0x2 52u=0x1 50s='*99#' 51s='1234' 53s='' 54s='' 55s='apn.example' 45l=0 "
        "36s='sip.example' 33s='alice' 34s='pw' 2s='Mobile' 28l=3",
        "4 171", "9 46 3"},
       "mask = 8"},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(2);
    linkToCore();
    // Set directly, without a press. No step is opened here, so nothing is loaded over them before
    // apply().
    w_->answers = c.answers;
    log_.setLogMode(1);
    ::testing::internal::CaptureStdout();
    w_->apply();
    const std::string out = ::testing::internal::GetCapturedStdout();
    log_.setLogMode(0);
    // The newline is part of the search, so a longer number that merely begins with the mask does
    // not match.
    EXPECT_NE(out.find(std::string("Wizard applies data, eth restart ") + c.mask + "\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(sent(), c.lines);
    // Applied locally, and not sent back.
    int32_t ifc = -1;
    EXPECT_EQ(model_->variables.getSlong(QNNsysvar::STREAMIFC, ifc), 0);
    EXPECT_EQ(ifc, c.answers.interface);
    EXPECT_EQ(model_->sendChangedVariables(), 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(d_->menu->deviceName, c.answers.deviceName);
  }
}

// Without linkToCore() the model has no link. The variables, the menu's device name and the log
// line have to come out as with one, while registerTime stays 0 because no registration went out.
TEST_F(UiWizard, WithoutALinkOnlyTheLocalApplyAndTheLog) {
  w_->answers = wifiAnalog();
  log_.setLogMode(1);
  ::testing::internal::CaptureStdout();
  w_->apply();
  const std::string out = ::testing::internal::GetCapturedStdout();
  log_.setLogMode(0);
  EXPECT_NE(out.find("Wizard applies data, eth restart mask = 4"), std::string::npos) << out;
  // Starts at 0 so that the 2 expected for WiFi has to come from the variable.
  int32_t ifc = 0;
  EXPECT_EQ(model_->variables.getSlong(QNNsysvar::STREAMIFC, ifc), 0);
  EXPECT_EQ(ifc, 2);
  EXPECT_EQ(model_->registerTime, 0u);
  EXPECT_EQ(d_->menu->deviceName, QNTastr("Unit 7"));
}

TEST_F(UiWizard, TheLanPathAnsweredOnThePanelIsApplied) {
  linkToCore();
  open();
  run({kGo, 3, 0, 1});
  ASSERT_EQ(w_->step, 6);
  const uint32_t values[4] = {0x0A010203, 0xFFFF0000, 0x0A010201, 0x0A010201};
  // The address typed in the padded form (010.001.002.003), the others set.
  ASSERT_EQ(w_->focusedChild(), w_->addressEntries[0]->parent);
  d_->onPanelKey(kPress);
  // Three digits fill one part of the address and the entry moves on by itself, so no separator is
  // typed. Each digit is sent as press and release, for instance 3 and 0x103.
  for (int digit : {0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3}) {
    d_->onPanelKey(digit);
    d_->onPanelKey(digit + 0x100);
  }
  d_->onPanelKey(kPress);
  EXPECT_EQ(w_->addressEntries[0]->value(), values[0]);
  for (int i = 1; i < 4; ++i) w_->addressEntries[i]->setValue(values[i]);
  // Leaving step 6 takes all four entries into the answers, the typed one and those set by code
  // alike.
  press(kGo);
  ASSERT_EQ(w_->step, 15);
  w_->nameEntry->setText("Desk");
  press(kGo);
  EXPECT_EQ(w_->step, 16);
  // DHCP No gives 7l=0 and the four addresses, analog audio 45l=0 and wired LAN 28l=0. The panel
  // path thus ends in the same kind of message as the answers set directly above.
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "0 15 7l=0 3u=0xa010203 4u=0xffff0000 5u=0xa010201 6u=0xa010201 45l=0 "
                        "2s='Desk' 28l=0",
                        "4 171", "9 46 0"}));
}

}  // namespace
