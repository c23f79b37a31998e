// The recording console speaker of the simulated board: opens the unit file of the
// device (read only, nothing is written to it) and records every request made on an
// open descriptor in the action log with its monotonic time in ms.
#pragma once

#include "platform/beeper/ConsoleBeeper.h"

namespace platform {

class SimConsoleBeeper : public ConsoleBeeper {
 public:
  int open(const char* device) override;
  void close(int fd) override;
  int sound(int fd, uint32_t frequency) override;
  int tone(int fd, uint32_t frequency, uint32_t durationMs) override;
};

}  // namespace platform
