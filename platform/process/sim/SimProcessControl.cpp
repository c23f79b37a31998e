#include "platform/process/sim/SimProcessControl.h"

#include <cerrno>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"

namespace platform {
namespace {

bool isUnder(const std::string& path, const std::string& dir) {
  if (dir.empty() || dir == "/") return false;
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         path[dir.size()] == '/';
}

std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// A descriptor that stays bound to the process found now, so that a process started
// later under the same id is never hit; -1 when the system has no such descriptors.
class ProcessHandle {
 public:
  // A process descriptor is close-on-exec from the start.
  explicit ProcessHandle(int pid) : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

}  // namespace

bool SimProcessControl::ownsExecutable(const std::string& exe) {
  return isUnder(exe, resolved(unitRoot())) || isUnder(exe, programDir());
}

int SimProcessControl::sendSignal(int pid, int signal) {
  const std::string what = "kill " + std::to_string(signal) + " " + std::to_string(pid);
  ProcessHandle handle(pid);
  const int openError = handle.fd() < 0 ? errno : 0;
  std::string exe;
  if (pid <= 0 || openError == ESRCH || !processExe(pid, exe)) {
    recordAction(what + " refused (no such process)");
    errno = ESRCH;
    return -1;
  }
  if (!ownsExecutable(exe)) {
    recordAction(what + " refused " + exe);
    errno = EPERM;
    return -1;
  }
  recordAction(what + " " + exe);
  if (handle.fd() >= 0)
    return static_cast<int>(syscall(SYS_pidfd_send_signal, handle.fd(), signal, nullptr, 0));
  return ::kill(pid, signal);
}

}  // namespace platform
