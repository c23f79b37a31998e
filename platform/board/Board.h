// Board selection, the unit root and the action log.
//
// The unit's software runs on its own board or, off the unit, on a simulated board.
// ORVANE_BOARD=unit selects the real board; anything else selects the simulation.
// ORVANE_ROOT names the directory under which every absolute unit path resolves
// ("/" on the unit; off the unit ./unit-root when it is not set). Code keeps the unit's
// absolute paths as constants and maps them with unitPath() right where it opens a
// file. The simulated board refuses a root that is the machine's own "/": it says so
// and ends the process.
//
// Not for choosing behaviour inside the application: only the implementations in
// platform/ look at the board kind.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

enum class Board { unit, simulated };

// The board kind, read once from ORVANE_BOARD.
Board board();
inline bool isSimulated() { return board() == Board::simulated; }

// The unit root without a trailing slash; "" stands for "/".
std::string unitRoot();

// Exit status of a process whose simulated board was given the machine's "/" as root.
constexpr int kRefusedRootStatus = 78;

// Replaces the unit root of this process (tests, the local run). Also exports it as
// ORVANE_ROOT so that programs started from here resolve to the same root.
void setUnitRoot(std::string_view root);

// An absolute path with "." and ".." removed lexically and repeated slashes joined;
// ".." at the top stays at "/". A trailing slash is kept. Relative paths unchanged.
std::string normalisePath(std::string_view path);

// Maps an absolute unit path to the real path, after normalising it, so no unit path
// leads out of the root. Relative paths, paths already under the root and the few
// system files that every machine has (/proc, /dev/null, ...) are not moved.
std::string unitPath(std::string_view path);
// The same under a given root instead of the process's own: a program that keeps several
// unit roots (a test of two units) maps each unit's paths under its own.
std::string unitPathUnder(std::string_view root, std::string_view path);

// Opens a unit path (open(2) flags, close-on-exec added) so that neither ".." nor a
// symbolic link inside the root leads out of it: links resolve as on the unit. The
// pass-through system files open as themselves. -1 with errno on failure.
[[nodiscard]] int openUnitFile(std::string_view path, int flags, mode_t mode = 0600);

// Opens relative below directory (a unit path, or relative to the working directory) so
// that nothing of it, "..", an absolute start or a symbolic link, resolves to a place
// outside directory. Opens nothing for writing. -1 with errno on failure.
[[nodiscard]] int openBeneath(std::string_view directory, std::string_view relative, int flags);

// Appends one line to <root>/var/log/platform.log: what the simulated board did
// instead of acting. One write per line, so lines of several processes never mix.
// Backslashes and control characters are written escaped (\\, \n, \r, \t, \xNN), so
// an argument or name can never start a line of its own.
void recordAction(std::string_view line);

// The line as the action log writes it: backslashes and control characters escaped
// (\\, \n, \r, \t, \xNN). Also for log lines that carry bytes from outside, which
// must neither end a line nor reach a terminal as control codes.
std::string escapeLine(std::string_view line);

// A line that is already a log line: its control characters escaped as escapeLine does,
// its backslashes and the one line end at its end kept. What a log writer or viewer
// does to a whole line, so a text from outside inside it can neither start a line of its
// own nor reach a terminal as control codes.
std::string escapeControls(std::string_view line);

// Where the action log lives (already mapped).
std::string actionLogPath();

}  // namespace platform
