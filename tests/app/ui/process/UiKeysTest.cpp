// The panel's keys through the running ui: the main menu's focus ring, the windows its
// buttons and the window keys open, help, key clicks by the speaker setting, the dim
// time-out and what wakes the display, the contrast, and the headphone key.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/Wait.h"

namespace uitest {
namespace {

constexpr const char* kClick = "beeper tone 1000 Hz 20 ms";

struct Step {
  enum Kind { kTurn, kClick, kVariables } kind;
  int value;
  std::string items;
};

Step turn(int steps) { return {Step::kTurn, steps, {}}; }
Step click(int code) { return {Step::kClick, code, {}}; }
Step vars(const std::string& items) { return {Step::kVariables, 0, items}; }

struct KeyCase {
  const char* name;
  std::vector<Step> steps;
  const char* what;
  std::function<bool()> shown;
};

const KeyCase kCases[] = {
    {"KnobStepsTheFocus",
     {turn(1)},
     "focus on Phonebook",
     [] { return focusedMenuButton() == kPhonebook; }},
    {"KnobWrapsBackward",
     {turn(-1)},
     "focus on History",
     [] { return focusedMenuButton() == kHistory; }},
    {"KnobWrapsForward",
     {turn(6)},
     "focus on Status",
     [] { return focusedMenuButton() == kStatus; }},
    {"SetupOpensTheWizardUntilSetupIsDone", {turn(3), click(14)}, "the wizard", wizardWelcomeShown},
    {"SetupOpensTheSetupMenuOnceDone",
     {vars(slongItem(QNNsysvar::kWizardState, 1)), turn(3), click(14)},
     "the setup menu",
     setupMenuShown},
    {"EscInTheSetupMenuGoesBackToTheMainMenu",
     {vars(slongItem(QNNsysvar::kWizardState, 1)), turn(3), click(14), click(15)},
     "the main menu",
     mainMenuShown},
    {"EscTakesTheFocusToTheStatusWindow", {click(15)}, "the status window", statusOverviewShown},
    {"PhonebookKey", {click(16)}, "the phonebook window", phonebookShown},
    {"DialKey",
     {click(17)},
     "the manual dial window",
     [] { return litPixels(0, 0, 70, 48) > 0 && !mainMenuShown(); }},
    {"DisconnectKey", {click(18)}, "the disconnect window", questionShown},
    {"HelpKeyOnAButton", {click(1)}, "the help popup", popupShown},
    {"HelpButton", {turn(4), click(14)}, "the help popup", popupShown},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class UiKeys : public ::testing::TestWithParam<KeyCase> {};

void run(UiUnit& u, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.kind == Step::kTurn) {
      u.panel->turnMain(s.value);
    } else if (s.kind == Step::kClick) {
      u.panel->click(s.value);
    } else {
      ASSERT_TRUE(u.variables(s.items));
    }
  }
}

TEST_P(UiKeys, LeadTo) {
  QN_IN_PRIVATE_NETWORK();
  const KeyCase& c = GetParam();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  run(u, c.steps);
  EXPECT_TRUE(u.until(c.what, c.shown));
  u.panel->keepScreen(c.name);
}

INSTANTIATE_TEST_SUITE_P(Panel, UiKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The help key on the Help button, which has no help id, does nothing.
TEST(UiKeysHelp, NoHelpOnTheHelpButton) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(turnUntil(*u.panel, kHelp));
  u.panel->click(1);
  EXPECT_TRUE(qntest::staysFalse(
      "a popup", [] { return popupShown(); }, 600ms));
  EXPECT_EQ(focusedMenuButton(), kHelp);
}

// Presses click with the speaker setting 1 or 2, never on a release and never with 0 or 3.
class UiClicks : public ::testing::TestWithParam<int> {};

TEST_P(UiClicks, BySpeakerSetting) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  const int before = actionCount(u.unit.root(), kClick);
  ASSERT_TRUE(u.variables(ulongItem(QNNsysvar::kSounds, static_cast<uint32_t>(GetParam()))));
  // The setting reaches ui before the next keys (a message of the hub, no answer to wait for).
  EXPECT_TRUE(qntest::staysFalse(
      "a click", [&] { return actionCount(u.unit.root(), kClick) > before; }, 300ms));
  for (int i = 0; i < 3; ++i) u.panel->click(0);
  const int expected = GetParam() == 1 || GetParam() == 2 ? 3 : 0;
  EXPECT_TRUE(u.until("the clicks",
                      [&] { return actionCount(u.unit.root(), kClick) - before == expected; }));
  EXPECT_TRUE(qntest::staysFalse(
      "a further click", [&] { return actionCount(u.unit.root(), kClick) - before > expected; },
      300ms));
}

INSTANTIATE_TEST_SUITE_P(Speaker, UiClicks, ::testing::Values(0, 1, 2, 3));

// Dim setting 1: the display dims after 5 s; what wakes it.
struct WakeCase {
  const char* name;
  std::function<void(UiUnit&)> wake;
  std::function<bool()> shown;
};

const WakeCase kWakes[] = {
    {"AKeyOnlyWakes", [](UiUnit& u) { u.panel->click(0); },
     [] { return focusedMenuButton() == kStatus; }},
    {"ANotice",
     [](UiUnit& u) {
       (void)u.shell->send(ipd_core_notice, std::string("Wake up\0", 8) + std::string(4, '\0'));
     },
     popupShown},
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class UiDim : public ::testing::TestWithParam<WakeCase> {};

TEST_P(UiDim, WakesUp) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  ASSERT_TRUE(u.variables(ulongItem(QNNsysvar::SCREENTIMO, 1)));
  EXPECT_TRUE(qntest::staysFalse(
      "dimming before 5 s", [] { return saverShown(); }, 4s));
  ASSERT_TRUE(u.until("the dimmed display", saverShown, 4s));
  u.panel->keepScreen(std::string("dimmed-") + GetParam().name);
  const int clicks = actionCount(u.unit.root(), kClick);
  GetParam().wake(u);
  EXPECT_TRUE(u.until("the display awake", GetParam().shown));
  // The key that woke the display went nowhere and did not click.
  EXPECT_EQ(actionCount(u.unit.root(), kClick), clicks);
}

INSTANTIATE_TEST_SUITE_P(Panel, UiDim, ::testing::ValuesIn(kWakes),
                         [](const auto& info) { return std::string(info.param.name); });

// The contrast setting 10 gives the panel 52 %: the "=" controller's 16 of 32.
TEST(UiContrast, SettingTenGivesFiftyTwoPercent) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kContrast, 10)));
  EXPECT_TRUE(u.until("contrast 52 %", [] { return platform::SimPanel::brightness() == 16; }))
      << platform::SimPanel::brightness();
}

// The headphone key toggles the headphone source, which ui sends to the core.
TEST(UiHeadphone, KeyTogglesTheSource) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  u.panel->click(19);
  const std::string update = u.shell->waitFor(ipd_core_sysvarUpdate, 5000);
  EXPECT_NE(update.find(ulongItem(QNNsysvar::kHeadphoneOutput, 1)), std::string::npos);
}

}  // namespace
}  // namespace uitest
