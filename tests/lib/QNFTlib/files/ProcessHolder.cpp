/*
 * Starts a child that enters a directory, opens a file and turns into sleep. The parent polls the
 * child's /proc exe link until it differs from its own, which proves that the exec is done. The
 * destructor kills and reaps the child.
 */
#include "ProcessHolder.h"

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qntest {
namespace {

std::string linkOf(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

ProcessHolder::ProcessHolder(const std::string& cwd, const std::string& openFile) {
  const std::string self = linkOf("/proc/self/exe");
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(1);
    // Without close-on-exec, so that sleep keeps the file open.
    if (!openFile.empty() && open(openFile.c_str(), O_RDONLY) < 0) _exit(1);
    execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
    // Skips the exit handlers and buffered output copied from the test program.
    _exit(127);
  }
  const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string now = linkOf(exe);
    if (!now.empty() && now != self) {
      ready_ = true;
      return;
    }
    usleep(2000);
  }
}

ProcessHolder::~ProcessHolder() {
  // After a failed fork pid_ is -1, and kill with -1 would signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace qntest
