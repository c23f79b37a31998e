// The board controller's library as the hub uses it: initialisation, the board, and
// its hardware watchdog (armed, fed, disabled). Each call returns the library's
// success flag.
//
// On the simulated board every call is recorded in the action log ("cgos initialize",
// "watchdog arm 10 10000 3600000 0", "watchdog trigger", ...); nothing is armed. On
// the unit the vendor's library is not part of this tree, so the unit implementation
// reports it as not available and the hub runs without a board watchdog.
#pragma once

#include <cstdint>

namespace platform {

class BoardWatchdog {
 public:
  virtual ~BoardWatchdog() = default;
  [[nodiscard]] virtual bool libInitialize() = 0;
  [[nodiscard]] virtual bool libInstall(int install) = 0;
  virtual bool libIsAvailable() = 0;
  virtual void libUninitialize() = 0;
  [[nodiscard]] virtual bool boardOpen(int number, int32_t& handle) = 0;
  [[nodiscard]] virtual bool boardClose(int32_t handle) = 0;
  virtual bool watchdogIsAvailable(int32_t handle, int unit) = 0;
  [[nodiscard]] virtual bool watchdogSetConfig(int32_t handle, int unit, uint32_t timeoutMs,
                                               uint32_t delayMs, uint32_t mode) = 0;
  [[nodiscard]] virtual bool watchdogTrigger(int32_t handle, int unit) = 0;
  [[nodiscard]] virtual bool watchdogDisable(int32_t handle, int unit) = 0;
};

BoardWatchdog& boardWatchdog();

}  // namespace platform
