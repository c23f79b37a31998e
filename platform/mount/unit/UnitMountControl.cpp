#include "platform/mount/unit/UnitMountControl.h"

#include <vector>

#include "platform/command/CommandRunner.h"

namespace platform {
namespace {

// The commands' messages are of no use to the caller, who only learns the status; the
// redirection happens in the child, so the status is the command's own.
int runQuietly(const std::vector<std::string>& argv) {
  CommandOptions options;
  options.outputFile = "/dev/null";
  options.mergeStderr = true;
  CommandResult result = executeCommand(argv, options);
  return result.status < 0 ? -1 : result.status;
}

const char* access(bool readWrite) { return readWrite ? "rw" : "ro"; }

}  // namespace

int UnitMountControl::mount(const std::string& device, const std::string& dir, bool readWrite) {
  return runQuietly({"mount", "-o", access(readWrite), device, dir});
}

int UnitMountControl::remount(const std::string& dir, bool readWrite) {
  return runQuietly({"mount", "-o", access(readWrite), "-o", "remount", dir});
}

int UnitMountControl::umount(const std::string& name) { return runQuietly({"umount", name}); }

}  // namespace platform
