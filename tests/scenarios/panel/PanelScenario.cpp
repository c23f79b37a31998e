/*
 * Starts a unit, drives its front panel by simulated keys and knob, and decides from the panel's
 * pixels whether each action took effect. The board accesses are process-wide state: a PanelUnit
 * points them at its own root while it lives, and the picture readers depend on that. Control
 * mostly runs as act, wait for a changed picture or a named screen, keep the screen, so a lost
 * step ends a walk with false. The menu helpers expect to begin at the main menu, and start() must
 * have succeeded first.
 */
#include "PanelScenario.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <vector>

#include "platform/board/Board.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/Wait.h"
#include "support/WebClient.h"

namespace qntest::panel {

bool pollsThePanel(PanelUnit& u);

namespace {

void boardAt(const std::string& root) {
  platform::setUnitRoot(root);
  platform::simPortIO().reset();
}

std::string tail(const std::string& text, size_t bytes) {
  return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

}  // namespace

PanelUnit::PanelUnit(const std::string& name)
    : panel(unit.root().path(), name), previousRoot_(platform::unitRoot()) {
  // previousRoot_ is saved in the initializer list, before this call replaces the process's root.
  boardAt(unit.root().path());
  // The unit's console, where ui's key clicks go (the simulated board records them in its
  // action log).
  unit.root().writeFile("/dev/console", "");
}

// Runs before the members are destroyed, so the board has left the unit's root by then. Units that
// overlap must end in reverse order, or an older root comes back too early.
PanelUnit::~PanelUnit() { boardAt(previousRoot_); }

// Until a key click of the keypad's 0 reaches the action log after the clicks it held
// already.
bool pollsThePanel(PanelUnit& u) {
  // Counting first keeps clicks already in the log from passing as an answer. The click is
  // repeated because one made before ui polls may go unnoticed: 50 tries of 300 ms give about 15
  // s.
  const int before = uitest::actionCount(u.unit.root(), "beeper tone 1000 Hz 20 ms");
  for (int i = 0; i < 50; ++i) {
    u.panel.click(0);
    if (waitUntil(
            "a key click",
            [&] {
              return uitest::actionCount(u.unit.root(), "beeper tone 1000 Hz 20 ms") > before;
            },
            300ms))
      return true;
  }
  return false;
}

bool PanelUnit::start(std::chrono::milliseconds deadline) {
  // The deadline goes to the unit's start alone; the polling that follows has its own limit.
  return unit.start(deadline) && pollsThePanel(*this);
}

bool PanelUnit::shows(const std::string& screen, const std::function<bool()>& check,
                      std::chrono::milliseconds deadline) {
  if (!waitUntil(screen, check, deadline)) return false;
  panel.keepScreen(screen);
  return true;
}

std::string PanelUnit::report() {
  return panel.report() + "\nrun command:\n" + tail(unit.output(), 3000) + "\nui:\n" +
         tail(unit.root().readFile("/var/log/ui.out"), 3000) +
         (unit.failure().empty() ? "" : "\nfailure: " + unit.failure());
}

// The web interface and the front panel together.

WebAnswer webGet(PanelUnit& u, const std::string& path) {
  UnitNamespace::Scope inside(u.unit.space());
  const Reply reply = curl(path, {"-u", "admin:"}, 10);
  return {reply.code, reply.body};
}

std::string selectedOption(const std::string& page, const std::string& select) {
  const size_t start = page.find("<select name=\"" + select + "\"");
  if (start == std::string::npos) return "";
  // Cutting at this select's end keeps the search from finding a later select's choice. Without an
  // end tag the rest of the page is searched.
  const size_t end = page.find("</select>", start);
  const std::string options = page.substr(start, end == std::string::npos ? end : end - start);
  std::smatch found;
  if (!std::regex_search(options, found, std::regex("<option value=\"([^\"]*)\" selected")))
    return "";
  return found[1];
}

bool turnAndSee(PanelUnit& u, int steps, std::chrono::milliseconds deadline) {
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    // Taken afresh for each step, so every turn must change the picture by itself. Zero steps
    // succeed without touching the knob.
    const std::vector<int> before = uitest::panelPicture();
    u.panel.turnMain(steps < 0 ? -1 : 1);
    if (!waitUntil(
            "the panel to change", [&] { return uitest::panelPicture() != before; }, deadline))
      return false;
  }
  return true;
}

namespace {

constexpr int kKnobPress = 14;
constexpr int kEsc = 15;

// Uses a key and waits until the panel changed.
bool clickAndSee(PanelUnit& u, int code, std::chrono::milliseconds deadline = 15s) {
  const std::vector<int> before = uitest::panelPicture();
  u.panel.click(code);
  return waitUntil(
      "the panel to change", [&] { return uitest::panelPicture() != before; }, deadline);
}

}  // namespace

bool openSetupMenu(PanelUnit& u, const std::string& prefix) {
  if (!uitest::turnUntil(u.panel, uitest::kSetup)) return false;
  u.panel.click(kKnobPress);
  if (!waitUntil(
          "the wizard or the setup menu",
          [] { return uitest::wizardWelcomeShown() || uitest::setupMenuShown(); }, 15s))
    return false;
  // The wait accepts either screen, so this tells which one came. After the wizard, "Setup" is
  // sought and pressed a second time.
  if (uitest::wizardWelcomeShown()) {
    u.panel.keepScreen(prefix + "wizard");
    u.panel.click(kEsc);
    if (!u.shows(prefix + "main-menu-after-wizard", uitest::mainMenuShown)) return false;
    if (!uitest::turnUntil(u.panel, uitest::kSetup)) return false;
    u.panel.click(kKnobPress);
  }
  return u.shows(prefix + "setup-menu", uitest::setupMenuShown);
}

bool chooseOnSystemPage(PanelUnit& u, const std::vector<std::pair<int, int>>& choices,
                        const std::string& prefix) {
  if (!openSetupMenu(u, prefix)) return false;
  // The streaming interface, Network, Audio Codec, then System.
  if (!turnAndSee(u, 3) || !clickAndSee(u, kKnobPress)) return false;
  u.panel.keepScreen(prefix + "system-page");
  int row = 0;  // the page opens with its first row focused
  for (const auto& [target, setting] : choices) {
    const std::string at = prefix + "system-row-" + std::to_string(target);
    // Rows are only walked forwards, so a smaller target fails. Rows 0 and then 4 turn the knob by
    // 0 and then 4 steps.
    if (target < row || !turnAndSee(u, target - row)) return false;
    row = target;
    u.panel.keepScreen(at);
    if (!clickAndSee(u, kKnobPress)) return false;  // the selector opens for editing
    u.panel.keepScreen(at + "-editing");
    // Down to the first item (the selectors stop at their ends), then up to the setting.
    for (int i = 0; i < 4; ++i) u.panel.turnMain(-1);
    // The four turns back are not waited for, since one at the selector's end may change nothing.
    // They reach the first item of up to five; setting 3 then takes three steps up.
    if (!turnAndSee(u, setting)) return false;
    u.panel.keepScreen(at + "-chosen");
    if (!clickAndSee(u, kKnobPress)) return false;  // committed
    u.panel.keepScreen(at + "-set");
  }
  u.panel.click(kEsc);
  if (!u.shows(prefix + "setup-menu-again", uitest::setupMenuShown)) return false;
  u.panel.click(kEsc);
  return u.shows(prefix + "main-menu-again", uitest::mainMenuShown);
}

bool setDimTimeoutOnPanel(PanelUnit& u, int setting, const std::string& prefix) {
  return chooseOnSystemPage(u, {{kSystemDimTimeout, setting}}, prefix);
}

std::vector<std::pair<int, int>> litBands(int x, int y, int w, int h, int level) {
  std::vector<std::pair<int, int>> bands;
  for (int row = y; row < y + h; ++row) {
    bool lit = false;
    for (int column = x; column < x + w && !lit; ++column)
      lit = platform::SimPanel::pixel(column, row) == level;
    if (!lit) continue;
    // A lit row directly below the last band extends it, otherwise a new one begins: lit rows 3, 4
    // and 7 give (3, 4) and (7, 7).
    if (!bands.empty() && bands.back().second == row - 1)
      bands.back().second = row;
    else
      bands.emplace_back(row, row);
  }
  return bands;
}

bool PanelUnit::restart(std::chrono::milliseconds deadline) {
  // The click count is taken anew here, so clicks logged in the first run don't count for the new
  // ui.
  return unit.restart(deadline) && pollsThePanel(*this);
}

}  // namespace qntest::panel
