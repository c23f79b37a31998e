/*
 * Picks the board kind and the unit root from the environment, then turns unit paths into real
 * ones. The root is process-wide state behind rootMutex, filled on first use or replaced by
 * setUnitRoot(). A path is first normalised as text and then prefixed with the root; the two
 * descriptor-returning functions go further and let the kernel confine symbolic links during the
 * lookup. The action log is found through the same mapping, so it follows the root in force at
 * each call.
 */
#include "platform/board/Board.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "platform/base/UniqueFd.h"

namespace platform {
namespace {

std::mutex rootMutex;
bool rootLoaded = false;
std::string rootDir;

// Trailing slashes go, so "/srv/unit/" becomes "/srv/unit" and "/" becomes "", the value that
// unitPathUnder() treats as nothing to prepend.
std::string normaliseRoot(std::string_view root) {
  std::string r = root.empty() || root.front() != '/' ? std::string(root) : normalisePath(root);
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

// Off the unit every action of the simulated board lands under the root: a root that
// is (or leads to) the machine's own "/" would let it write the machine's files.
void refuseMachineRoot(const std::string& root, std::string_view given) {
  if (board() == Board::unit) return;
  bool machine = root.empty();
  char resolved[PATH_MAX];
  // Resolving catches a relative root or a link that ends at "/". A directory that does not exist
  // yet cannot be resolved and is accepted.
  if (!machine && realpath(root.c_str(), resolved) != nullptr)
    machine = std::strcmp(resolved, "/") == 0;
  if (!machine) return;
  std::fprintf(stderr,
               "simulated board: the unit root \"%.*s\" is the machine's own /; "
               "set ORVANE_ROOT to a directory of its own (default: ./unit-root)\n",
               static_cast<int>(given.size()), given.data());
  std::exit(kRefusedRootStatus);
}

// The caller must hold rootMutex. An ORVANE_ROOT that is set but empty counts as "/", so the
// simulated board refuses it, while an unset one gets the default below.
void loadRoot() {
  if (rootLoaded) return;
  rootLoaded = true;
  const char* env = std::getenv("ORVANE_ROOT");
  if (env) {
    rootDir = normaliseRoot(env);
    refuseMachineRoot(rootDir, env);
  } else if (board() == Board::unit) {
    rootDir.clear();
  } else {
    // Off the unit a forgotten root must never mean the machine's own "/".
    char cwd[4096];
    rootDir = normaliseRoot(std::string(getcwd(cwd, sizeof cwd) ? cwd : "/tmp") + "/unit-root");
  }
}

// Matches whole components: "/proc/1" lies under "/proc", "/process" does not.
bool startsWithDir(std::string_view path, std::string_view dir) {
  return path.size() >= dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/' || dir.back() == '/');
}

// System files that exist on every machine and are never part of a unit root.
constexpr std::string_view kPassThrough[] = {
    "/proc",        "/dev/null", "/dev/zero", "/dev/full", "/dev/random",
    "/dev/urandom", "/dev/tty",  "/dev/ptmx", "/dev/pts",  "/dev/shm",
};

// Creates each prefix that ends before a slash, never the last component: "/r/var/log/x" makes /r,
// /r/var and /r/var/log. Results are ignored because most prefixes normally exist; a real failure
// shows when the caller opens the file.
void makeParents(const std::string& path) {
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    std::string dir = path.substr(0, pos);
    mkdir(dir.c_str(), 0755);
  }
}

// The escapes of the action log; backslashes doubled only when asked.
void appendEscaped(std::string& text, std::string_view line, bool backslashes) {
  for (char c : line) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20;
    // unsigned, UTF-8 text goes through unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': text += backslashes ? "\\\\" : "\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          text += "\\x";
          // High digit first: 0x1B is written as \x1b.
          text += kHex[u >> 4];
          text += kHex[u & 15];
        } else {
          text += c;
        }
    }
  }
}

}  // namespace

std::string escapeLine(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  appendEscaped(text, line, true);
  return text;
}

std::string escapeControls(std::string_view line) {
  const bool ended = !line.empty() && line.back() == '\n';
  // Just one line end is set aside, so in "a\n\n" the first is escaped and the second still ends
  // the line.
  if (ended) line.remove_suffix(1);
  std::string text;
  text.reserve(line.size() + 2);
  appendEscaped(text, line, false);
  if (ended) text += '\n';
  return text;
}

Board board() {
  // Initialised on the first call, so changing ORVANE_BOARD later in the process has no effect.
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
  // Keeps a later loadRoot() from replacing this root with the environment's.
  rootLoaded = true;
  rootDir = normaliseRoot(root);
  refuseMachineRoot(rootDir, root);
  setenv("ORVANE_ROOT", rootDir.empty() ? "/" : rootDir.c_str(), 1);
}

std::string normalisePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::string(path);
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    // Without a further slash find() gives npos, which min() cuts to the path's end so the last
    // part is taken too.
    const size_t end = std::min(path.find('/', pos), path.size());
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "..") {
      // Drops the parent: "/a/../b" gives "/b", and with nothing left to drop ".." vanishes.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  // A trailing slash still says "a directory".
  if (out.empty() || path.back() == '/' || path.ends_with("/.") || path.ends_with("/.."))
    out += '/';
  if (out == "//") out = "/";
  return out;
}

static bool isPassThrough(std::string_view path) {
  for (std::string_view keep : kPassThrough) {
    if (startsWithDir(path, keep)) return true;
  }
  return false;
}

std::string unitPath(std::string_view path) { return unitPathUnder(unitRoot(), path); }

std::string unitPathUnder(std::string_view root, std::string_view path) {
  if (path.empty() || path.front() != '/') return std::string(path);
  std::string normal = normalisePath(path);
  if (root.empty()) return normal;
  // Leaving paths under the root alone makes a second mapping harmless: with root "/r", "/etc/x"
  // becomes "/r/etc/x" and then stays so.
  if (startsWithDir(normal, root) || isPassThrough(normal)) return normal;
  return std::string(root) + normal;
}

int openUnitFile(std::string_view path, int flags, mode_t mode) {
  const std::string normal = normalisePath(path);
  const std::string root = unitRoot();
  if (root.empty() || normal.empty() || normal.front() != '/' || isPassThrough(normal))
    return open(normal.c_str(), flags | O_CLOEXEC, mode);
  // The lookup starts at rootFd, so the root's own prefix must go: "/r/etc/x" becomes "etc/x".
  std::string inside = startsWithDir(normal, root) ? normal.substr(root.size()) : normal;
  while (!inside.empty() && inside.front() == '/') inside.erase(0, 1);
  // The root itself was asked for; openat2 fails on an empty path.
  if (inside.empty()) inside = ".";
  const UniqueFd rootFd(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd) return -1;
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  // An absolute link restarts at the root, so one to "/etc/x" opens <root>/etc/x.
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, rootFd.get(), inside.c_str(), &how, sizeof how));
}

int openBeneath(std::string_view directory, std::string_view relative, int flags) {
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_TMPFILE)) != 0) {
    errno = EINVAL;
    return -1;
  }
  const UniqueFd dirFd(open(unitPath(directory).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd) return -1;
  const std::string inside(relative);
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // Unlike RESOLVE_IN_ROOT, an escape is not redirected but makes the open fail.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, dirFd.get(), inside.c_str(), &how, sizeof how));
}

std::string actionLogPath() { return unitPath("/var/log/platform.log"); }

void recordAction(std::string_view line) {
  std::string path = actionLogPath();
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  UniqueFd fd(open(path.c_str(), kFlags, 0644));
  // With O_CREAT, ENOENT points to a missing folder, as in a fresh root, so one retry follows.
  if (!fd && errno == ENOENT) {
    makeParents(path);
    fd.reset(open(path.c_str(), kFlags, 0644));
  }
  if (!fd) return;
  std::string text = escapeLine(line);
  // Added after escaping, which would otherwise turn it into a literal \n.
  text += '\n';
  // The action log is a record for the tests and the curious; a full disk must not stop
  // the action itself.
  const ssize_t written = write(fd.get(), text.data(), text.size());
  (void)written;
}

}  // namespace platform
