/*
 * Chooses the console speaker by board: the real one on the unit, the recording one on any other.
 */
#include "platform/beeper/ConsoleBeeper.h"

#include "platform/beeper/sim/SimConsoleBeeper.h"
#include "platform/beeper/unit/UnitConsoleBeeper.h"
#include "platform/board/Board.h"

namespace platform {

ConsoleBeeper& consoleBeeper() {
  static UnitConsoleBeeper unitBeeper;
  static SimConsoleBeeper simBeeper;
  if (board() == Board::unit) return unitBeeper;
  return simBeeper;
}

}  // namespace platform
