// Signalling other processes. On the unit a signal goes to any process; on the
// simulated board only to processes of this unit, whose executable lies under the
// unit root or in the folder of the project's built programs, so nothing stops a
// process of the machine that shares a name with one of the unit's. Every call is
// recorded there ("kill 9 1234 /root/bin/logger", "kill 9 99 refused /usr/bin/x").
//
// Not for finding processes: QNTprocUtil lists and reads them.
#pragma once

#include <string>

namespace platform {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Sends signal to pid: 0, or -1 with errno set (EPERM when the simulated board
  // refuses the process, ESRCH when it does not exist).
  [[nodiscard]] virtual int sendSignal(int pid, int signal) = 0;
};

ProcessControl& processControl();

// The target of /proc/<pid>/exe, however long; false when it cannot be read.
bool processExe(int pid, std::string& target);

// The folder of the project's built programs (already resolved).
std::string programDir();

}  // namespace platform
