#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

namespace platform {
namespace {

int64_t nowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int decodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// The argument pointers, built before fork: a child of a threaded process may only
// make async-signal-safe calls until it execs.
std::vector<char*> argPointers(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

[[noreturn]] void execChild(char* const* args, bool mergeStderr, int inFd, int outFd) {
  dup2(inFd, 0);
  if (outFd >= 0) {
    dup2(outFd, 1);
    dup2(mergeStderr ? outFd : open("/dev/null", O_WRONLY), 2);
  }
  // Whatever the caller has open stays with the caller, however high its number.
  if (close_range(3, ~0U, 0) != 0) {
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (limit > 0 ? limit : 65536); ++fd) close(static_cast<int>(fd));
  }
  execvp(args[0], args);
  _exit(127);
}

// Waits for a started child, killing it at the deadline (negative: none).
CommandResult reap(pid_t pid, int64_t deadline) {
  CommandResult result;
  result.pid = pid;
  int raw = 0;
  if (deadline >= 0) {
    while (waitpid(pid, &raw, WNOHANG) == 0) {
      if (nowUs() >= deadline) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        break;
      }
      usleep(1000);
    }
    if (!result.timedOut) {
      result.status = decodeStatus(raw);
      return result;
    }
  }
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
  result.status = decodeStatus(raw);
  if (result.status == 127) result.errorNumber = ENOENT;
  return result;
}

// Starts the child and hands its end to a reaper thread.
CommandResult startWithoutWaiting(const std::vector<std::string>& argv,
                                  const CommandOptions& options) {
  CommandResult result;
  UniqueFd in(open("/dev/null", O_RDONLY | O_CLOEXEC));
  UniqueFd out(
      options.outputFile.empty()
          ? open("/dev/null", O_WRONLY | O_CLOEXEC)
          : openUnitFile(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!in || !out) {
    result.errorNumber = errno;
    return result;
  }
  std::vector<char*> args = argPointers(argv);
  const pid_t pid = fork();
  if (pid == 0) execChild(args.data(), options.mergeStderr, in.get(), out.get());
  const int forkError = errno;
  if (pid < 0) {
    result.errorNumber = forkError;
    return result;
  }
  result.status = 0;
  result.pid = pid;
  const int64_t deadline = options.timeoutUs >= 0 ? nowUs() + options.timeoutUs : -1;
  std::thread([pid, deadline, onExit = options.onExit] {
    const CommandResult end = reap(pid, deadline);
    if (onExit) onExit(end);
  }).detach();
  return result;
}

}  // namespace

std::string commandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}

CommandResult executeCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  CommandResult result;
  if (argv.empty()) {
    result.errorNumber = EINVAL;
    return result;
  }
  if (!options.wait) return startWithoutWaiting(argv, options);
  UniqueFd inRead, inWrite, outRead, outWrite;
  if (!openPipe(inRead, inWrite)) {
    result.errorNumber = errno;
    return result;
  }
  if (!options.outputFile.empty()) {
    outWrite.reset(
        openUnitFile(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!outWrite) {
      result.errorNumber = errno;
      return result;
    }
  } else if (options.captureOutput && !openPipe(outRead, outWrite)) {
    result.errorNumber = errno;
    return result;
  }
  if (!outWrite) outWrite.reset(open("/dev/null", O_WRONLY | O_CLOEXEC));

  std::vector<char*> args = argPointers(argv);
  pid_t pid = fork();
  if (pid == 0) execChild(args.data(), options.mergeStderr, inRead.get(), outWrite.get());
  int forkError = errno;
  // The child's ends are the child's now; without closing ours no end of file arrives.
  inRead.reset();
  outWrite.reset();
  if (pid < 0) {
    result.errorNumber = forkError;
    return result;
  }

  // Feed the input, collect the output and watch the deadline in one loop so that a
  // chatty child never blocks on a full pipe.
  size_t fed = 0;
  if (options.input.empty()) {
    inWrite.reset();
  } else {
    // Without non-blocking writes a slow reader would stall the loop; on failure the
    // writes block and the deadline still ends the child.
    (void)fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);
  }
  const int64_t deadline = options.timeoutUs >= 0 ? nowUs() + options.timeoutUs : -1;
  char buffer[65536];
  while (inWrite || outRead) {
    pollfd fds[2];
    int n = 0;
    if (inWrite) fds[n++] = {inWrite.get(), POLLOUT, 0};
    if (outRead) fds[n++] = {outRead.get(), POLLIN, 0};
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - nowUs();
      if (left <= 0) {
        result.timedOut = true;
        break;
      }
      wait = static_cast<int>((left + 999) / 1000);
    }
    int ready = poll(fds, n, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == inWrite.get()) {
        ssize_t w = write(inWrite.get(), options.input.data() + fed, options.input.size() - fed);
        if (w > 0) fed += static_cast<size_t>(w);
        if (w < 0 && errno != EAGAIN) fed = options.input.size();
        if (fed >= options.input.size()) inWrite.reset();
      } else {
        ssize_t r = read(outRead.get(), buffer, sizeof buffer);
        if (r > 0) {
          result.output.append(buffer, static_cast<size_t>(r));
        } else if (r == 0 || errno != EINTR) {
          outRead.reset();
        }
      }
    }
  }
  inWrite.reset();
  outRead.reset();
  if (result.timedOut) kill(pid, SIGKILL);

  CommandResult end = reap(pid, result.timedOut ? -1 : deadline);
  end.timedOut = end.timedOut || result.timedOut;
  end.output = std::move(result.output);
  return end;
}

CommandResult runCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  return commands().run(argv, options);
}

}  // namespace platform
