// The recording stand-in of the board library: every call is recorded in the action
// log ("cgos initialize", "watchdog arm 10", ...) and nothing on the machine is touched.
// A call named in the unit file /var/lib/simboard/cgos-fail (one name a line, as the
// first word of its record) fails, so that tests can see the hub's start failures.
#pragma once

#include <string>

#include "platform/watchdog/BoardWatchdog.h"

namespace platform {

class SimBoardWatchdog : public BoardWatchdog {
 public:
  bool libInitialize() override;
  bool libInstall(int install) override;
  bool libIsAvailable() override;
  void libUninitialize() override;
  bool boardOpen(int number, int32_t& handle) override;
  bool boardClose(int32_t handle) override;
  bool watchdogIsAvailable(int32_t handle, int unit) override;
  bool watchdogSetConfig(int32_t handle, int unit, uint32_t timeoutMs, uint32_t delayMs,
                         uint32_t mode) override;
  bool watchdogTrigger(int32_t handle, int unit) override;
  bool watchdogDisable(int32_t handle, int unit) override;

 private:
  // Records the call and answers whether it succeeds.
  static bool call(const std::string& name, const std::string& arguments, bool succeeds = true);
};

}  // namespace platform
