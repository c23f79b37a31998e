/*
 * Picks the port backend by board type on each call, the simulated one unless on the unit.
 */
#include "platform/portio/PortIO.h"

#include "platform/board/Board.h"
#include "platform/portio/sim/SimPortIO.h"
#include "platform/portio/unit/UnitPortIO.h"

namespace platform {

PortIO& portIO() {
  static UnitPortIO unitPorts;
  if (board() == Board::unit) return unitPorts;
  return simPortIO();
}

}  // namespace platform
