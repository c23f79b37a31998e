#include "platform/board/Board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex rootMutex;
bool rootLoaded = false;
std::string rootDir;

std::string normaliseRoot(std::string_view root) {
  std::string r(root);
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

void loadRoot() {
  if (rootLoaded) return;
  rootLoaded = true;
  const char* env = std::getenv("ORVANE_ROOT");
  if (env && *env) {
    rootDir = normaliseRoot(env);
  } else if (board() == Board::unit) {
    rootDir.clear();
  } else {
    // Off the unit a forgotten root must never mean the machine's own "/".
    char cwd[4096];
    rootDir = normaliseRoot(std::string(getcwd(cwd, sizeof cwd) ? cwd : "/tmp") + "/unit-root");
  }
}

bool startsWithDir(std::string_view path, std::string_view dir) {
  return path.size() >= dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/' || dir.back() == '/');
}

// System files that exist on every machine and are never part of a unit root.
constexpr std::string_view kPassThrough[] = {
    "/proc", "/dev/null", "/dev/zero", "/dev/full", "/dev/random",
    "/dev/urandom", "/dev/tty", "/dev/ptmx", "/dev/pts", "/dev/shm",
};

void makeParents(const std::string& path) {
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    std::string dir = path.substr(0, pos);
    mkdir(dir.c_str(), 0755);
  }
}

}  // namespace

Board board() {
  static const Board kind = [] {
    const char* env = std::getenv("ORVANE_BOARD");
    return env && std::strcmp(env, "unit") == 0 ? Board::unit : Board::simulated;
  }();
  return kind;
}

std::string unitRoot() {
  std::lock_guard<std::mutex> lock(rootMutex);
  loadRoot();
  return rootDir;
}

void setUnitRoot(std::string_view root) {
  std::lock_guard<std::mutex> lock(rootMutex);
  rootLoaded = true;
  rootDir = normaliseRoot(root);
  setenv("ORVANE_ROOT", rootDir.empty() ? "/" : rootDir.c_str(), 1);
}

std::string unitPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::string(path);
  std::string root = unitRoot();
  if (root.empty()) return std::string(path);
  if (startsWithDir(path, root)) return std::string(path);
  for (std::string_view keep : kPassThrough) {
    if (startsWithDir(path, keep)) return std::string(path);
  }
  return root + std::string(path);
}

std::string actionLogPath() { return unitPath("/var/log/platform.log"); }

void recordAction(std::string_view line) {
  std::string path = actionLogPath();
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  int fd = open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == ENOENT) {
    makeParents(path);
    fd = open(path.c_str(), kFlags, 0644);
  }
  if (fd < 0) return;
  std::string text(line);
  text += '\n';
  ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

}  // namespace platform
