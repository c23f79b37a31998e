// The unit's system control: real clock, real restart.
#pragma once

#include "platform/system/SystemControl.h"

namespace platform {

class UnitSystemControl : public SystemControl {
 public:
  int setClock(int64_t unixSeconds, int32_t microseconds) override;
  int reboot() override;
  int syncDisks() override;
  [[nodiscard]] int rebootAfter(int seconds) override;
};

}  // namespace platform
