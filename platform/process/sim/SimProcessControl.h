// The simulated board's process control: signals only processes of this unit and
// records every call in the action log.
#pragma once

#include <string>

#include "platform/process/ProcessControl.h"

namespace platform {

class SimProcessControl : public ProcessControl {
 public:
  int sendSignal(int pid, int signal) override;

  // Whether an executable path belongs to this unit: under the unit root (never the
  // machine's "/") or in the program folder.
  static bool ownsExecutable(const std::string& exe);
};

}  // namespace platform
