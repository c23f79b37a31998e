/*
 * Turns each library call into one action log record and a success flag. The methods hand their
 * name, arguments and own precondition to call(), which records first and then lets the fail file
 * turn a success into a failure. No open state is kept: a handle is only compared with the
 * constant that boardOpen gives out.
 */
#include "platform/watchdog/sim/SimBoardWatchdog.h"

#include <fstream>
#include <string>

#include "platform/board/Board.h"

namespace platform {

namespace {
constexpr int32_t kSimBoardHandle = 1;
constexpr const char* kFailFile = "/var/lib/simboard/cgos-fail";

// The file is read again for each question, so a failure can be switched on or off during a run. A
// line must equal the whole name, such as "cgos board open"; a missing file yields no lines and so
// no failure.
bool failureAsked(const std::string& name) {
  std::ifstream in(unitPath(kFailFile));
  std::string line;
  while (std::getline(in, line)) {
    if (line == name) return true;
  }
  return false;
}

bool isSimWatchdog(int32_t handle, int unit) { return handle == kSimBoardHandle && unit == 0; }
}  // namespace

// Recording comes before the outcome, so refused calls show in the log too.
bool SimBoardWatchdog::call(const std::string& name, const std::string& arguments, bool succeeds) {
  recordAction(arguments.empty() ? name : name + " " + arguments);
  return succeeds && !failureAsked(name);
}

bool SimBoardWatchdog::libInitialize() { return call("cgos initialize", ""); }
bool SimBoardWatchdog::libInstall(int install) {
  return call("cgos install", std::to_string(install));
}
bool SimBoardWatchdog::libIsAvailable() { return call("cgos available", ""); }
void SimBoardWatchdog::libUninitialize() { call("cgos uninitialize", ""); }

// Only board 0 opens. On refusal the handle becomes -1, which the later handle checks reject.
bool SimBoardWatchdog::boardOpen(int number, int32_t& handle) {
  const bool ok = call("cgos board open", std::to_string(number), number == 0);
  handle = ok ? kSimBoardHandle : -1;
  return ok;
}

bool SimBoardWatchdog::boardClose(int32_t handle) {
  return call("cgos board close", "", handle == kSimBoardHandle);
}

bool SimBoardWatchdog::watchdogIsAvailable(int32_t handle, int unit) {
  return call("cgos watchdog available", std::to_string(unit), isSimWatchdog(handle, unit));
}

// The seconds are cut, not rounded: a timeout of 10500 is logged as "10 10500".
bool SimBoardWatchdog::watchdogSetConfig(int32_t handle, int unit, uint32_t timeoutMs,
                                         uint32_t delayMs, uint32_t mode) {
  // The arm line keeps its seconds first: readers of the action log look for it.
  return call("watchdog arm",
              std::to_string(timeoutMs / 1000) + " " + std::to_string(timeoutMs) + " " +
                  std::to_string(delayMs) + " " + std::to_string(mode),
              isSimWatchdog(handle, unit));
}

bool SimBoardWatchdog::watchdogTrigger(int32_t handle, int unit) {
  return call("watchdog trigger", "", isSimWatchdog(handle, unit));
}

bool SimBoardWatchdog::watchdogDisable(int32_t handle, int unit) {
  return call("watchdog disable", "", isSimWatchdog(handle, unit));
}

}  // namespace platform
