#include "platform/blockdev/BlockDevices.h"

#include "platform/blockdev/sim/SimBlockDevices.h"
#include "platform/blockdev/unit/UnitBlockDevices.h"
#include "platform/board/Board.h"

namespace platform {

BlockDevices& blockDevices() {
  static UnitBlockDevices unitDevices;
  static SimBlockDevices simDevices;
  if (board() == Board::unit) return unitDevices;
  return simDevices;
}

}  // namespace platform
