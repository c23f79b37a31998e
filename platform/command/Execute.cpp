#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/board/Board.h"
#include "platform/command/Command.h"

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
  for (int fd = 3; fd < 1024; ++fd) close(fd);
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
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  result.status = decodeStatus(raw);
  if (result.status == 127) result.errorNumber = ENOENT;
  return result;
}

// Starts the child and hands its end to a reaper thread.
CommandResult startWithoutWaiting(const std::vector<std::string>& argv, const CommandOptions& options) {
  CommandResult result;
  const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int outFd = options.outputFile.empty()
                        ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                        : open(unitPath(options.outputFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (inFd < 0 || outFd < 0) {
    result.errorNumber = errno;
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
    return result;
  }
  std::vector<char*> args = argPointers(argv);
  const pid_t pid = fork();
  if (pid == 0) execChild(args.data(), options.mergeStderr, inFd, outFd);
  const int forkError = errno;
  close(inFd);
  close(outFd);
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
  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  int outFile = -1;
  if (pipe2(inPipe, O_CLOEXEC) != 0) {
    result.errorNumber = errno;
    return result;
  }
  if (!options.outputFile.empty()) {
    outFile = open(unitPath(options.outputFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outFile < 0) {
      result.errorNumber = errno;
      close(inPipe[0]);
      close(inPipe[1]);
      return result;
    }
  } else if (options.captureOutput && pipe2(outPipe, O_CLOEXEC) != 0) {
    result.errorNumber = errno;
    close(inPipe[0]);
    close(inPipe[1]);
    return result;
  }
  int childOut = outFile >= 0 ? outFile : outPipe[1];
  if (childOut < 0) childOut = open("/dev/null", O_WRONLY | O_CLOEXEC);

  std::vector<char*> args = argPointers(argv);
  pid_t pid = fork();
  if (pid == 0) execChild(args.data(), options.mergeStderr, inPipe[0], childOut);
  int forkError = errno;
  close(inPipe[0]);
  if (childOut != outPipe[1]) close(childOut);
  if (outPipe[1] >= 0) close(outPipe[1]);
  if (pid < 0) {
    result.errorNumber = forkError;
    close(inPipe[1]);
    if (outPipe[0] >= 0) close(outPipe[0]);
    return result;
  }

  // Feed the input, collect the output and watch the deadline in one loop so that a
  // chatty child never blocks on a full pipe.
  size_t fed = 0;
  if (options.input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  } else {
    fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
  }
  const int64_t deadline = options.timeoutUs >= 0 ? nowUs() + options.timeoutUs : -1;
  char buffer[65536];
  while (inPipe[1] >= 0 || outPipe[0] >= 0) {
    pollfd fds[2];
    int n = 0;
    if (inPipe[1] >= 0) fds[n++] = {inPipe[1], POLLOUT, 0};
    if (outPipe[0] >= 0) fds[n++] = {outPipe[0], POLLIN, 0};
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
      if (fds[i].fd == inPipe[1]) {
        ssize_t w = write(inPipe[1], options.input.data() + fed, options.input.size() - fed);
        if (w > 0) fed += static_cast<size_t>(w);
        if (w < 0 && errno != EAGAIN) fed = options.input.size();
        if (fed >= options.input.size()) {
          close(inPipe[1]);
          inPipe[1] = -1;
        }
      } else {
        ssize_t r = read(outPipe[0], buffer, sizeof buffer);
        if (r > 0) {
          result.output.append(buffer, static_cast<size_t>(r));
        } else if (r == 0 || errno != EINTR) {
          close(outPipe[0]);
          outPipe[0] = -1;
        }
      }
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  if (outPipe[0] >= 0) close(outPipe[0]);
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
