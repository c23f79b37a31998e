/*
 * Picks the device implementation by board on each call; both objects are built on the first call
 * and live until exit.
 */
#include "platform/directaccess/DirectAccess.h"

#include "platform/board/Board.h"
#include "platform/directaccess/sim/SimDirectAccess.h"
#include "platform/directaccess/unit/UnitDirectAccess.h"

namespace platform {

DirectAccess& directAccess() {
  static UnitDirectAccess unitDevice;
  static SimDirectAccess simDevice;
  if (board() == Board::unit) return unitDevice;
  return simDevice;
}

}  // namespace platform
