#include "platform/watchdog/sim/SimBoardWatchdog.h"

#include <string>

#include "platform/board/Board.h"

namespace platform {

namespace {
constexpr int32_t kSimBoardHandle = 1;
}

bool SimBoardWatchdog::boardOpen(int number, int32_t& handle) {
  handle = number == 0 ? kSimBoardHandle : -1;
  return number == 0;
}

bool SimBoardWatchdog::watchdogIsAvailable(int32_t handle, int unit) {
  return handle == kSimBoardHandle && unit == 0;
}

bool SimBoardWatchdog::watchdogSetConfig(int32_t handle, int unit, uint32_t timeoutMs, uint32_t,
                                         uint32_t) {
  if (!watchdogIsAvailable(handle, unit)) return false;
  recordAction("watchdog arm " + std::to_string(timeoutMs / 1000));
  return true;
}

bool SimBoardWatchdog::watchdogTrigger(int32_t handle, int unit) {
  if (!watchdogIsAvailable(handle, unit)) return false;
  recordAction("watchdog trigger");
  return true;
}

bool SimBoardWatchdog::watchdogDisable(int32_t handle, int unit) {
  if (!watchdogIsAvailable(handle, unit)) return false;
  recordAction("watchdog disable");
  return true;
}

}  // namespace platform
