/*
 * Selects the control by board and builds the unit paths of the simulated state. The unit's
 * control has its own accessor, so it can be reached without asking for the board.
 */
#include "platform/netif/NetControl.h"

#include "platform/board/Board.h"
#include "platform/netif/sim/SimNetControl.h"
#include "platform/netif/unit/UnitNetControl.h"

namespace platform {

NetControl& unitNetControl() {
  static UnitNetControl control;
  return control;
}

NetControl& netControl() {
  static SimNetControl simulated;
  if (board() == Board::unit) return unitNetControl();
  return simulated;
}

std::string simInterfacePath(const std::string& name) { return "/var/run/netif/" + name; }

std::string simEepromPath(const std::string& name) { return "/dev/eeprom/" + name; }

}  // namespace platform
