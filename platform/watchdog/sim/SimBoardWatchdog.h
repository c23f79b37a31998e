// The recording stand-in of the board library: every call succeeds, the watchdog calls
// are recorded in the action log, and nothing on the machine is touched.
#pragma once

#include "platform/watchdog/BoardWatchdog.h"

namespace platform {

class SimBoardWatchdog : public BoardWatchdog {
 public:
  bool libInitialize() override { return true; }
  bool libInstall(int) override { return true; }
  bool libIsAvailable() override { return true; }
  void libUninitialize() override {}
  bool boardOpen(int number, int32_t& handle) override;
  bool boardClose(int32_t) override { return true; }
  bool watchdogIsAvailable(int32_t handle, int unit) override;
  bool watchdogSetConfig(int32_t handle, int unit, uint32_t timeoutMs, uint32_t delayMs,
                         uint32_t mode) override;
  bool watchdogTrigger(int32_t handle, int unit) override;
  bool watchdogDisable(int32_t handle, int unit) override;
};

}  // namespace platform
