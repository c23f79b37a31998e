#include "platform/system/SystemControl.h"

#include "platform/board/Board.h"
#include "platform/system/sim/SimSystemControl.h"
#include "platform/system/unit/UnitSystemControl.h"

namespace platform {

SystemControl& systemControl() {
  static UnitSystemControl unitControl;
  static SimSystemControl simControl;
  if (board() == Board::unit) return unitControl;
  return simControl;
}

}  // namespace platform
