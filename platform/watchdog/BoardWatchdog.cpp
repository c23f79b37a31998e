/*
 * Chooses between two function-local watchdogs by asking for the board on each call. Both are
 * constructed on first use, whichever one is returned.
 */
#include "platform/watchdog/BoardWatchdog.h"

#include "platform/board/Board.h"
#include "platform/watchdog/sim/SimBoardWatchdog.h"
#include "platform/watchdog/unit/UnitBoardWatchdog.h"

namespace platform {

BoardWatchdog& boardWatchdog() {
  static UnitBoardWatchdog unitWatchdog;
  static SimBoardWatchdog simWatchdog;
  if (board() == Board::unit) return unitWatchdog;
  return simWatchdog;
}

}  // namespace platform
