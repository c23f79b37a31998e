/*
 * Gives every caller the same runner for the board; both are built on the first call, whichever is
 * chosen.
 */
#include "platform/command/CommandRunner.h"

#include "platform/board/Board.h"
#include "platform/command/sim/SimCommandRunner.h"
#include "platform/command/unit/UnitCommandRunner.h"

namespace platform {

CommandRunner& commands() {
  static UnitCommandRunner unitRunner;
  static SimCommandRunner simRunner;
  if (board() == Board::unit) return unitRunner;
  return simRunner;
}

}  // namespace platform
