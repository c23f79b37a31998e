// Actions on the machine itself: the system clock, restarting, flushing the disks.
//
// On the simulated board each of them is recorded in the action log
// ("settimeofday 1766300000.000000", "reboot", "sync") and never performed.
#pragma once

#include <cstdint>

namespace platform {

class SystemControl {
 public:
  virtual ~SystemControl() = default;
  // Sets the system clock to Unix time seconds + microseconds. 0, or -errno.
  [[nodiscard]] virtual int setClock(int64_t unixSeconds, int32_t microseconds) = 0;
  // Restarts the machine. Returns only on the simulated board (0) or on failure.
  [[nodiscard]] virtual int reboot() = 0;
  [[nodiscard]] virtual int syncDisks() = 0;
  // Restarts the machine in the background after the delay, with a beep on the
  // console before and one second after; returns at once. 0, or -errno.
  [[nodiscard]] virtual int rebootAfter(int seconds) = 0;
  // The system clock in microseconds since 1970, UTC. On the simulated board the Unix
  // seconds written in kFixedClockPath under the unit root stand still in its place
  // while that file exists, so that screens showing the time can be compared.
  [[nodiscard]] virtual int64_t clockUs();
  static constexpr const char* kFixedClockPath = "/var/lib/simboard/fixed-clock";
};

SystemControl& systemControl();

}  // namespace platform
