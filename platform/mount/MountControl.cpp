/*
 * Chooses between real mounts and the edited table by asking for the board on each call, not once
 * at start.
 */
#include "platform/mount/MountControl.h"

#include "platform/board/Board.h"
#include "platform/mount/sim/SimMountControl.h"
#include "platform/mount/unit/UnitMountControl.h"

namespace platform {

MountControl& mountControl() {
  static UnitMountControl unitControl;
  static SimMountControl simControl;
  if (board() == Board::unit) return unitControl;
  return simControl;
}

}  // namespace platform
