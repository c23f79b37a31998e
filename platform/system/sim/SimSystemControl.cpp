/*
 * Turns control requests into action log lines and returns 0 without acting on the machine.
 * Reading the clock records nothing and can return a real time.
 */
#include "platform/system/sim/SimSystemControl.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/board/Board.h"

namespace platform {

int SimSystemControl::setClock(int64_t unixSeconds, int32_t microseconds) {
  char line[64];
  std::snprintf(line, sizeof line, "settimeofday %" PRId64 ".%06d", unixSeconds, microseconds);
  recordAction(line);
  return 0;
}

int SimSystemControl::reboot() {
  recordAction("reboot");
  return 0;
}

int SimSystemControl::rebootAfter(int seconds) {
  recordAction("reboot in " + std::to_string(seconds));
  return 0;
}

int SimSystemControl::syncDisks() {
  recordAction("sync");
  return 0;
}

// Whole seconds read from the file at kFixedClockPath win over the real clock: 5 gives 5000000. If
// no number can be read, the base class's clock answers.
int64_t SimSystemControl::clockUs() {
  std::ifstream fixed(unitPath(kFixedClockPath));
  int64_t seconds = 0;
  if (fixed >> seconds) return seconds * 1'000'000;
  return SystemControl::clockUs();
}

}  // namespace platform
