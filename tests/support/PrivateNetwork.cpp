/*
 * Forks a child, gives it fresh user and network namespaces, runs the body there and hands its
 * exit status back to the polling parent. A failed set-up step ends the child with a status from
 * 90 to 93 and the body does not run.
 */
#include "support/PrivateNetwork.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/command/CommandRunner.h"

namespace qntest {
namespace {

bool writeProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// Maps the caller's own ids to root inside the new user namespace.
int enterNamespaces() {
  // Both ids are read before unshare, because afterwards they show as the overflow id until the
  // maps are written.
  const std::string uid = std::to_string(getuid());
  const std::string gid = std::to_string(getgid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return 90;
  // The kernel refuses an unprivileged gid_map write until setgroups is denied.
  writeProcFile("/proc/self/setgroups", "deny");
  if (!writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")) return 91;
  if (!writeProcFile("/proc/self/gid_map", "0 " + gid + " 1")) return 92;
  if (platform::executeCommand({"ip", "link", "set", "lo", "up"}, {}).status != 0) return 93;
  return 0;
}

}  // namespace

int runInPrivateNetwork(const std::function<int()>& body, int timeoutSeconds) {
  // Empties the stdio buffers so the child does not inherit pending text and print it again.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int status = enterNamespaces();
    if (status == 0) status = body();
    std::fflush(nullptr);
    // Skips the exit handlers and static destructors copied from the parent.
    _exit(status);
  }
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling the child's end
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qntest
