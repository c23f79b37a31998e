// Board selection, the unit root and the action log.
//
// The unit's software runs on its own board or, off the unit, on a simulated board.
// ORVANE_BOARD=unit selects the real board; anything else selects the simulation.
// ORVANE_ROOT names the directory under which every absolute unit path resolves
// ("/" on the unit). Code keeps the unit's absolute paths as constants and maps them
// with unitPath() right where it opens a file.
//
// Not for choosing behaviour inside the application: only the implementations in
// platform/ look at the board kind.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class Board { unit, simulated };

// The board kind, read once from ORVANE_BOARD.
Board board();
inline bool isSimulated() { return board() == Board::simulated; }

// The unit root without a trailing slash; "" stands for "/".
std::string unitRoot();

// Replaces the unit root of this process (tests, the local run). Also exports it as
// ORVANE_ROOT so that programs started from here resolve to the same root.
void setUnitRoot(std::string_view root);

// Maps an absolute unit path to the real path. Relative paths, paths already under
// the root and the few system files that every machine has (/proc, /dev/null, ...)
// stay as they are.
std::string unitPath(std::string_view path);

// Appends one line to <root>/var/log/platform.log: what the simulated board did
// instead of acting. One write per line, so lines of several processes never mix.
void recordAction(std::string_view line);

// Where the action log lives (already mapped).
std::string actionLogPath();

}  // namespace platform
