/*
 * Refuses each open and sets the handle to -1, so it never stays unset.
 */
#include "platform/watchdog/unit/UnitBoardWatchdog.h"

namespace platform {

bool UnitBoardWatchdog::boardOpen(int, int32_t& handle) {
  handle = -1;
  return false;
}

}  // namespace platform
