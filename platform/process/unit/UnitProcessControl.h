// The unit's process control: signals go out as asked.
#pragma once

#include "platform/process/ProcessControl.h"

namespace platform {

class UnitProcessControl : public ProcessControl {
 public:
  int sendSignal(int pid, int signal) override;
};

}  // namespace platform
