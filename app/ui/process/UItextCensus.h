// The tests' census of the texts on the front panel. With QN_UI_TEXT_CENSUS naming a file,
// ui draws its desktop once more after each repaint into a display of its own, with the
// text and paint observers set, and writes into the file (through a fresh file renamed
// over it, only when it changed) a line "paint <n> <x> <y> <w> <h>" for each top-level
// window painted (n counts them in painting order) and one line per text drawn,
// tab-separated:
//   window <n> <x> <y> <w> <h>   the top-level window it belongs to, in painting order
//   control <x> <y> <w> <h>      the innermost control that drew it
//   ink <x> <y> <w> <h>          its ink box (0 0 0 0 for a text without ink)
//   the text, control codes and tabs shown as '~'.
// Rectangles are on the screen, which is 256 x 64; the ink box may reach past it. Off by
// default: without the variable nothing is drawn twice.
#pragma once

#include <string>

class WICctrlBase;

class UItextCensus {
 public:
  // The file the environment names, or none.
  static std::string fileFromEnvironment();
  explicit UItextCensus(std::string file);
  // Draws root into a display of its own and writes the census when it changed.
  void take(WICctrlBase& root);

 private:
  std::string file_;
  std::string last_;
};
