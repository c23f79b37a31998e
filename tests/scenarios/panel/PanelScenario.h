// One unit as the run command starts it (every program, the boot picture first) with a
// tester's hands on its front panel, and the front panel's readers (UiUnit.h) pointed at
// its board: the ground of the panel scenarios. Not a scenario of its own.
#pragma once

#include <chrono>
#include <string>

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

// The panel of this process's board shows the text on one line in that font and letter
// spacing somewhere: the glyphs' pixels all of one grey level, and no other pixel of the
// text's box of that level (light text on a dark ground or dark text on a light one).
bool textShown(const std::string& text, const char* font = "F9x5m", int spacing = 1);

}  // namespace qntest::panel
