// One unit as the run command starts it (every program, the boot picture first) with a
// tester's hands on its front panel, and the front panel's readers (UiUnit.h) pointed at
// its board: the ground of the panel scenarios. Not a scenario of its own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "UiUnit.h"
#include "support/PanelDriver.h"
#include "support/RunUnit.h"

namespace qntest::panel {

using namespace std::chrono_literals;

class PanelUnit {
 public:
  // name: the unit's name in the panel pictures. Points this process's board accesses at
  // the unit's root until it ends.
  explicit PanelUnit(const std::string& name = "unit");
  ~PanelUnit();
  PanelUnit(const PanelUnit&) = delete;
  PanelUnit& operator=(const PanelUnit&) = delete;

  // Starts the unit and waits until ui polls its panel (a key click of the keypad's 0,
  // which does nothing on the main menu, reaches the action log); false, with the reason
  // in report(), when either did not happen within the deadline.
  bool start(std::chrono::milliseconds deadline = 90s);
  // Waits until the panel shows what check says; keeps it as <screen>.png when it does.
  bool shows(const std::string& screen, const std::function<bool()>& check,
             std::chrono::milliseconds deadline = 15s);
  // For a failure message: the panel's pictures, the run command's output and the end
  // of ui's log.
  std::string report();

  RunUnit unit;
  PanelDriver panel;

  // Stops every program as Ctrl-C does and starts them again on the same root (its
  // settings as the first run stored them), waiting as start() does for ui's first poll.
  bool restart(std::chrono::milliseconds deadline = 90s);

 private:
  std::string previousRoot_;
};

// The web interface and the front panel together (the panel-and-web and the notices
// scenarios).

// One request of curl inside the unit's network to its web server, with the unit
// password of a fresh unit (any user, an empty password).
struct WebAnswer {
  std::string code;  // "000": no answer
  std::string body;
};
WebAnswer webGet(PanelUnit& u, const std::string& path);
// The value of the option a select of the page marks as selected, "" when none.
std::string selectedOption(const std::string& page, const std::string& select);
// Turns the main knob steps one at a time (negative: back), each waited for until the
// panel changed; false when one did not change it within the deadline.
bool turnAndSee(PanelUnit& u, int steps, std::chrono::milliseconds deadline = 15s);
// From the main menu to the setup menu (on a fresh unit the first press of "Setup"
// opens the wizard, which ESC leaves); kept as screens with the prefix.
bool openSetupMenu(PanelUnit& u, const std::string& prefix);
// The system page's selector rows in focus order (the knob steps through them).
constexpr int kSystemAutoanswer = 0;  // 0 off, 1 on
constexpr int kSystemDimTimeout = 4;  // 0 never, 1 5 s, 2 1 min, 3 10 min, 4 1 hour
// From the main menu to the system page, where each (row, setting) in ascending rows is
// chosen through keys and knob (a setting counts the selector's items from its first),
// and back to the main menu; every screen kept with the prefix.
bool chooseOnSystemPage(PanelUnit& u, const std::vector<std::pair<int, int>>& choices,
                        const std::string& prefix);
// The display dim time-out chosen on the system page.
bool setDimTimeoutOnPanel(PanelUnit& u, int setting, const std::string& prefix);
// The panel's text readers (UiUnit.h).
using uitest::Ink;
using uitest::inkOfPanel;
using uitest::inkOfText;
// Rows of the panel in the rectangle holding pixels at the ink's grey level, grouped
// into bands of neighbouring rows: each band's first and last row.
std::vector<std::pair<int, int>> litBands(int x, int y, int w, int h, int level = 15);
using uitest::textShown;

}  // namespace qntest::panel
