// The simulated board's command runner.
//
// A command that changes the machine itself (reboot, hwclock, mount, ip, kill, ...) is
// recorded in the action log ("reboot", "mount /dev/sda2 /flash/boot ro") and reported
// as successful without running. Every other command runs confined with bubblewrap: in
// private mount, process, network, IPC and host-name namespaces whose "/" is the unit
// root, with the machine's /usr (and the /bin, /lib links) bound read-only, a private
// /dev holding the unit's own device files and a private /proc, and with no
// capabilities beyond those for owning and reading files. Inside, unit paths are real
// paths: no argument is mapped, and "..", relative paths, options that name folders and
// commands that a program starts (tar --to-command, ...) all stay inside the root.
// The machine's own ps and fuser see the machine's processes through a read-only
// /proc. Without bubblewrap no command runs.
//
// A command whose program is named by a unit path and is an executable regular file
// under the root (the updater's copy in the unit's /tmp) is a program of the unit: it
// runs unconfined, as on the unit, in a session of its own (it outlives the program
// that started it), with the unit's ORVANE_ROOT and ORVANE_BOARD and its output in
// <root>/var/log/<name>.out. The start is recorded as any other command, followed by
// "started <pid> <program>". A file there that is not executable is only recorded, and
// one that bears the name of a command that runs confined (a planted "cp") runs confined.
#pragma once

#include <string>
#include <vector>

#include "platform/command/CommandRunner.h"

namespace platform {

class SimCommandRunner : public CommandRunner {
 public:
  static constexpr const char* kBwrap = "/usr/bin/bwrap";

  [[nodiscard]] CommandResult run(const std::vector<std::string>& argv,
                                  const CommandOptions& options) override;

  // Whether argv would run (confined) on the simulated board rather than be recorded.
  static bool runsForReal(const std::vector<std::string>& argv);

  // The program argv[0] names as the confined command finds it (a path inside the
  // root, or in the machine's /usr), or "" when there is none.
  static std::string findProgram(const std::string& name);

  // The bubblewrap command line that runs argv, whose program is at program (from
  // findProgram), confined to the unit root.
  static std::vector<std::string> confined(const std::vector<std::string>& argv,
                                           const std::string& program);
};

}  // namespace platform
