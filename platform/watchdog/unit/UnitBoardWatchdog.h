// The board library on the unit. The vendor's library is not part of this tree, so
// every call fails: the hub logs that the library is not available and runs without
// a board watchdog.
#pragma once

#include "platform/watchdog/BoardWatchdog.h"

namespace platform {

class UnitBoardWatchdog : public BoardWatchdog {
 public:
  bool libInitialize() override { return false; }
  bool libInstall(int) override { return false; }
  bool libIsAvailable() override { return false; }
  void libUninitialize() override {}
  bool boardOpen(int, int32_t& handle) override;
  bool boardClose(int32_t) override { return false; }
  bool watchdogIsAvailable(int32_t, int) override { return false; }
  bool watchdogSetConfig(int32_t, int, uint32_t, uint32_t, uint32_t) override { return false; }
  bool watchdogTrigger(int32_t, int) override { return false; }
  bool watchdogDisable(int32_t, int) override { return false; }
};

}  // namespace platform
