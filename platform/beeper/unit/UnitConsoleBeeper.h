// The console speaker on the unit: KIOCSOUND and KDMKTONE on the console descriptor.
#pragma once

#include "platform/beeper/ConsoleBeeper.h"

namespace platform {

class UnitConsoleBeeper : public ConsoleBeeper {
 public:
  int open(const char* device) override;
  void close(int fd) override;
  int sound(int fd, uint32_t frequency) override;
  int tone(int fd, uint32_t frequency, uint32_t durationMs) override;
};

}  // namespace platform
