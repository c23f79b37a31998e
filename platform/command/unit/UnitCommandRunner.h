// The unit's command runner: every command really runs.
#pragma once

#include "platform/command/CommandRunner.h"

namespace platform {

class UnitCommandRunner : public CommandRunner {
 public:
  [[nodiscard]] CommandResult run(const std::vector<std::string>& argv,
                                  const CommandOptions& options) override;
};

}  // namespace platform
