// The simulated board's command runner.
//
// Harmless commands run for real with their absolute unit paths mapped under the unit
// root; a command that changes files may only name paths inside the root. Every other
// command is recorded in the action log ("reboot", "mount /dev/sda2 /flash/boot ro")
// and reported as successful without running.
#pragma once

#include "platform/command/Command.h"

namespace platform {

class SimCommandRunner : public CommandRunner {
 public:
  CommandResult run(const std::vector<std::string>& argv, const CommandOptions& options) override;

  // Whether argv would run for real on the simulated board.
  static bool runsForReal(const std::vector<std::string>& argv);
};

}  // namespace platform
