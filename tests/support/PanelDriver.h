// A tester's hands on one unit's simulated front panel: presses keys and turns knobs
// through the panel's input word in that unit's board file (which the unit's programs
// share), holding each state across a poll, and keeps a named PNG of what the OLED
// shows for every screen a test reaches, in <build>/panel-pictures/. It takes the unit
// root it drives, so one test process can drive the two boards of two units. Not a
// poller: the unit's front-panel program reads the panel.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/simpanel/hands/SimPanelHands.h"

namespace qntest {

class PanelDriver {
 public:
  // unitRoot: the real path of the unit's root; name: the unit's name in picture names.
  PanelDriver(std::string unitRoot, std::string name,
              std::chrono::milliseconds hold = SimPanelHands::kDefaultHold);

  bool press(int code);
  bool release(int code);
  bool click(int code);
  // Uses one key code as an operator does: a key pressed and released, or a knob turned
  // one step (12 and 13 the main knob back and forward, 20 and 21 the headphone knob);
  // false for a code that is neither.
  bool use(int code);
  void turnMain(int steps);
  void turnHeadphone(int steps);
  uint32_t inputs() const;

  // Writes <build>/panel-pictures/<test>-<unit name>-<screen>.png, a grey PNG, and
  // returns its path, "" when it could not be written.
  std::string keepScreen(const std::string& screen) const;
  // For a failure message: keeps the panel as it stands now ("failure") and names that
  // picture and the last one kept before it.
  std::string report() const;
  // Pixels of this unit's panel at or above the grey level in the rectangle.
  int lit(int x, int y, int w, int h, int level = 1) const;
  static std::string pictureFolder();
  // The grey level (0 to 15) of every pixel of this unit's panel, row by row, 256 x 64.
  std::vector<uint8_t> pixels() const;

 private:
  std::string root_;
  std::string name_;
  SimPanelHands hands_;
  mutable std::string lastKept_;
};

}  // namespace qntest
