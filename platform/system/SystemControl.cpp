/*
 * Supplies the default clock reading and chooses the system control by board.
 */
#include "platform/system/SystemControl.h"

#include <chrono>

#include "platform/board/Board.h"
#include "platform/system/sim/SimSystemControl.h"
#include "platform/system/unit/UnitSystemControl.h"

namespace platform {

// Reads the wall clock, so values can jump when the clock is set; unsuitable for measuring
// intervals.
int64_t SystemControl::clockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SystemControl& systemControl() {
  static UnitSystemControl unitControl;
  static SimSystemControl simControl;
  if (board() == Board::unit) return unitControl;
  return simControl;
}

}  // namespace platform
