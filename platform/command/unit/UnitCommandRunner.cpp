/*
 * Starts each command through executeCommand with nothing recorded or filtered on the way.
 */
#include "platform/command/unit/UnitCommandRunner.h"

namespace platform {

CommandResult UnitCommandRunner::run(const std::vector<std::string>& argv,
                                     const CommandOptions& options) {
  return executeCommand(argv, options);
}

}  // namespace platform
