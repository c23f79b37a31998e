// The simulated board's system control: records, never acts.
#pragma once

#include "platform/system/SystemControl.h"

namespace platform {

class SimSystemControl : public SystemControl {
 public:
  int setClock(int64_t unixSeconds, int32_t microseconds) override;
  int reboot() override;
  int syncDisks() override;
  int rebootAfter(int seconds) override;
  int64_t clockUs() override;
};

}  // namespace platform
