/*
 * Forks a holder process that moves into new network and IPC namespaces and then only sleeps,
 * while the test keeps open handles to them. Scope uses these handles to move the calling thread
 * in and back out, and run() starts its command within such a scope so that the child inherits the
 * namespaces.
 */
#include "support/UnitNamespace.h"

#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/CoreUnit.h"

namespace qntest {

UnitNamespace::UnitNamespace() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  holder_ = fork();
  if (holder_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would come; the changed parent id
    // reveals that.
    if (getppid() != parent || unshare(CLONE_NEWNET | CLONE_NEWIPC) != 0 || !bringLoopbackUp())
      _exit(1);
    const char up = 1;
    (void)!write(ready[1], &up, 1);
    for (;;) pause();
  }
  // With this copy still open, read() below would hang when the child exits without writing.
  close(ready[1]);
  char up = 0;
  if (holder_ > 0 && read(ready[0], &up, 1) == 1) {
    const std::string base = "/proc/" + std::to_string(holder_) + "/ns/";
    net_ = open((base + "net").c_str(), O_RDONLY | O_CLOEXEC);
    ipc_ = open((base + "ipc").c_str(), O_RDONLY | O_CLOEXEC);
  }
  close(ready[0]);
}

UnitNamespace::~UnitNamespace() {
  if (net_ >= 0) close(net_);
  if (ipc_ >= 0) close(ipc_);
  if (holder_ > 0) {
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
  }
}

int UnitNamespace::run(const std::vector<std::string>& argv, const char* outputFile) {
  Scope inside(*this);
  const pid_t pid = spawn(argv, outputFile, true);
  return pid < 0 ? -1 : waitChild(pid, std::chrono::seconds(20));
}

UnitNamespace::Scope::Scope(const UnitNamespace& space) {
  // setns moves just the calling thread, so the handles to return to are that thread's own, and
  // the scope must end on the thread that began it.
  net_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  ipc_ = open("/proc/thread-self/ns/ipc", O_RDONLY | O_CLOEXEC);
  setns(space.net_, CLONE_NEWNET);
  setns(space.ipc_, CLONE_NEWIPC);
}

UnitNamespace::Scope::~Scope() {
  if (net_ >= 0) setns(net_, CLONE_NEWNET);
  if (ipc_ >= 0) setns(ipc_, CLONE_NEWIPC);
  if (net_ >= 0) close(net_);
  if (ipc_ >= 0) close(ipc_);
}

}  // namespace qntest
