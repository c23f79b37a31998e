// Running the system's commands.
//
// Every command runs as an argument list (fork/exec), never as a shell string, so data
// in an argument can never change what runs; the child keeps no descriptor of the
// caller beyond its standard three. On the simulated board a command that would change
// the machine (reboot, mount, hwclock, ...) is only recorded in the action log; the
// others (gzip, cp, mv, tar, ...) really run, confined to the unit root, where unit
// paths are real paths (see SimCommandRunner).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct CommandResult;

struct CommandOptions {
  bool captureOutput = false;  // collect standard output (and error, if mergeStderr)
  bool mergeStderr = true;     // standard error joins standard output
  std::string outputFile;  // unit path (kept inside the root): standard output goes there instead
  std::string input;       // fed to standard input (otherwise /dev/null)
  int64_t timeoutUs = -1;  // negative: no limit; the child is killed after it
  // false: run() returns once the child has started (status 0 started, -1 not) and a
  // reaper thread of the platform waits for its end, honouring timeoutUs. Without
  // waiting there is no input and no capture: standard input is /dev/null and standard
  // output goes to outputFile or /dev/null.
  bool wait = true;
  // Without waiting: called once with the final result of a command that started, on
  // the reaper's thread (right away for a command the simulated board only records).
  // Whatever it uses must outlive the child.
  std::function<void(const CommandResult&)> onExit;
};

struct CommandResult {
  // Exit status of the command; 128 + signal number when a signal ended it; -1 when it
  // could not be started (errorNumber says why).
  int status = -1;
  int errorNumber = 0;
  bool recorded = false;  // the simulated board recorded it instead of running it
  bool timedOut = false;
  std::string output;
  int pid = -1;  // the child's process id, once started
};

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  [[nodiscard]] virtual CommandResult run(const std::vector<std::string>& argv,
                                          const CommandOptions& options) = 0;
};

// The runner of the selected board.
CommandRunner& commands();

// Shorthand for commands().run().
[[nodiscard]] CommandResult runCommand(const std::vector<std::string>& argv,
                                       const CommandOptions& options = {});

// The argument list as one line, as the action log writes it.
std::string commandLine(const std::vector<std::string>& argv);

// Runs argv for real: fork, exec, optional capture, optional time-out. Both runners
// end up here; exposed for the tests of the simulated policy.
[[nodiscard]] CommandResult executeCommand(const std::vector<std::string>& argv,
                                           const CommandOptions& options);

}  // namespace platform
