#include "platform/command/sim/SimCommandRunner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {
namespace {

// Commands that only read, or only write files they are given.
constexpr std::string_view kReadOnly[] = {
    "cat", "ls",   "ps",   "fuser", "true",  "false", "echo",   "sleep", "md5sum", "sha256sum",
    "wc",  "head", "tail", "cmp",   "uname", "df",    "uptime", "free",  "zcat",   "printf",
};
// What starts a program of the unit: a session of its own, and the unit's variables.
constexpr const char* kSetsid = "/usr/bin/setsid";
constexpr const char* kEnv = "/usr/bin/env";

constexpr std::string_view kFileWriters[] = {"gzip", "gunzip", "cp",    "mv",
                                             "rm",   "tar",    "touch", "mkdir"};

// The machine's folders that a confined command sees as they are (read-only).
constexpr std::string_view kMachineDirs[] = {"/usr",   "/bin",   "/sbin",  "/lib",
                                             "/lib64", "/lib32", "/libx32"};
// The entries bubblewrap puts into the private /dev itself.
constexpr std::string_view kOwnDevEntries[] = {
    "null", "zero",    "full", "random", "urandom", "tty",    "pts",  "ptmx",
    "shm",  "console", "fd",   "stdin",  "stdout",  "stderr", "core", "mqueue"};
// What a confined command may still do as root: own, read and write the files it sees.
constexpr std::string_view kFileCapabilities[] = {
    "CAP_CHOWN", "CAP_DAC_OVERRIDE", "CAP_DAC_READ_SEARCH", "CAP_FOWNER", "CAP_FSETID"};

// The machine's programs that need more than the files: ps and fuser look at the
// machine's processes, dmesg reads the kernel's log.
struct Extra {
  std::string_view name;
  bool machineProcesses;
  std::string_view capability;
};
constexpr Extra kExtras[] = {
    {"ps", true, ""}, {"fuser", true, "CAP_SYS_PTRACE"}, {"dmesg", false, "CAP_SYSLOG"}};

std::string_view baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

template <size_t N>
bool contains(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool isUnder(std::string_view path, std::string_view dir) {
  return path.size() >= dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

bool isMachinePath(std::string_view inside) {
  return std::any_of(std::begin(kMachineDirs), std::end(kMachineDirs),
                     [inside](std::string_view dir) { return isUnder(inside, dir); });
}

// Where a path as the confined command sees it lies on the machine.
std::string outsidePath(const std::string& inside) {
  return isMachinePath(inside) ? inside : unitPath(inside);
}

// The working folder of the confined command: the caller's when it lies inside the
// root, else the root's top.
std::string insideWorkingDir() {
  char cwd[4096];
  const std::string root = unitRoot();
  if (getcwd(cwd, sizeof cwd) == nullptr) return "/";
  const std::string here = cwd;
  if (root.empty() || !isUnder(here, root)) return "/";
  return here.size() == root.size() ? "/" : here.substr(root.size());
}

bool isProgram(const std::string& inside) {
  struct stat st;
  const std::string outside = outsidePath(inside);
  return stat(outside.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(outside.c_str(), X_OK) == 0;
}

bool dateOnlyReads(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a != "-u" && a != "-R" && a != "--utc" && a.rfind('+', 0) != 0) return false;
  }
  return true;
}

bool dmesgOnlyReads(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a != "-r" && a != "-T" && a != "-t" && a != "-x") return false;
  }
  return true;
}

// fuser -k (alone or among other short options) and --kill send signals.
bool fuserKills(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "--") break;
    if (a == "--kill") return true;
    if (a.size() > 1 && a[0] == '-' && a[1] != '-' && a.find('k') != std::string::npos) return true;
  }
  return false;
}

const Extra* extraFor(const std::string& program) {
  if (!isMachinePath(program)) return nullptr;
  for (const Extra& e : kExtras) {
    if (e.name == baseName(program)) return &e;
  }
  return nullptr;
}

void add(std::vector<std::string>& args, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) args.emplace_back(w);
}

// The machine's /bin, /lib, ... links (or folders) as the confined command sees them.
void addMachineLinks(std::vector<std::string>& args, const std::string& root) {
  for (std::string_view dir : kMachineDirs) {
    if (dir == "/usr") continue;
    const std::string machine(dir);
    struct stat st;
    if (lstat(machine.c_str(), &st) != 0) continue;
    char target[4096];
    const ssize_t n =
        S_ISLNK(st.st_mode) ? readlink(machine.c_str(), target, sizeof target - 1) : -1;
    if (n > 0) {
      target[n] = '\0';
      char own[4096];
      const std::string inRoot = root + machine;
      const ssize_t m = readlink(inRoot.c_str(), own, sizeof own - 1);
      const bool free =
          lstat(inRoot.c_str(), &st) != 0 || (m == n && std::string_view(own, m) == target);
      if (free) {
        add(args, {"--symlink", target, machine});
        continue;
      }
    }
    add(args, {"--ro-bind", machine, machine});
  }
}

// The unit's own device files (flash images and the like) in the private /dev; links
// are left out, so none of them can lead to a device of the machine.
void addUnitDevices(std::vector<std::string>& args, const std::string& root) {
  const std::string dir = root + "/dev";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == ".." || contains(kOwnDevEntries, name)) continue;
    struct stat st;
    const std::string path = dir + "/" + e->d_name;
    if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
    add(args, {"--bind", path, "/dev/" + std::string(name)});
  }
  closedir(d);
}

// The real path of a program of the unit itself (the updater's copy in the unit's /tmp,
// say): an executable regular file named by its unit path that lies under the root once
// every link is resolved; "" for anything else.
std::string unitProgram(const std::string& name) {
  if (name.empty() || name.front() != '/' || unitRoot().empty()) return "";
  const std::string inside = normalisePath(name);
  if (isMachinePath(inside)) return "";
  char resolved[PATH_MAX];
  char top[PATH_MAX];
  if (realpath(unitPath(inside).c_str(), resolved) == nullptr ||
      realpath(unitRoot().c_str(), top) == nullptr || !isUnder(resolved, top) ||
      std::string_view(resolved) == top) {
    return "";
  }
  struct stat st;
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode) || access(resolved, X_OK) != 0) return "";
  return resolved;
}

// Starts a program of the unit as the unit starts it: unconfined, in a session of its
// own so that it outlives whoever started it, with this unit's root and board, and its
// output in <root>/var/log/<name>.out. The start and then the process id are recorded.
CommandResult startUnitProgram(const std::vector<std::string>& argv, const std::string& real,
                               CommandOptions options) {
  const std::string inside = normalisePath(argv[0]);
  const char* board = std::getenv("ORVANE_BOARD");
  std::vector<std::string> started = {
      kSetsid, kEnv, "ORVANE_ROOT=" + unitRoot(),
      std::string("ORVANE_BOARD=") + (board != nullptr && *board != '\0' ? board : "sim"), real};
  started.insert(started.end(), argv.begin() + 1, argv.end());
  recordAction(commandLine(argv));
  options.outputFile = "/var/log/" + std::string(baseName(inside)) + ".out";
  options.input.clear();
  options.captureOutput = false;
  CommandResult result = executeCommand(started, options);
  if (result.pid > 0) recordAction("started " + std::to_string(result.pid) + " " + inside);
  return result;
}

}  // namespace

bool SimCommandRunner::runsForReal(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::string_view name = baseName(argv[0]);
  if (name == "date") return dateOnlyReads(argv);
  if (name == "dmesg") return dmesgOnlyReads(argv);
  if (name == "fuser") return !fuserKills(argv);
  return contains(kReadOnly, name) || contains(kFileWriters, name);
}

std::string SimCommandRunner::findProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) {
    std::string inside = name.front() == '/' ? name : insideWorkingDir() + "/" + name;
    inside = normalisePath(inside);
    return isProgram(inside) ? inside : "";
  }
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr && *env != '\0' ? env : "/usr/local/bin:/usr/bin:/bin";
  for (size_t pos = 0; pos <= path.size();) {
    const size_t end = std::min(path.find(':', pos), path.size());
    const std::string dir = path.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty() || dir.front() != '/') continue;
    const std::string candidate = normalisePath(dir + "/" + name);
    if (isProgram(candidate)) return candidate;
  }
  return "";
}

std::vector<std::string> SimCommandRunner::confined(const std::vector<std::string>& argv,
                                                    const std::string& program) {
  const std::string root = unitRoot();
  const Extra* extra = extraFor(program);
  std::vector<std::string> args = {kBwrap, "--bind", root, "/", "--ro-bind", "/usr", "/usr"};
  addMachineLinks(args, root);
  add(args, {"--dev", "/dev"});
  addUnitDevices(args, root);
  if (extra != nullptr && extra->machineProcesses) {
    add(args, {"--ro-bind", "/proc", "/proc"});
  } else {
    add(args, {"--unshare-pid", "--proc", "/proc"});
  }
  add(args, {"--unshare-net", "--unshare-ipc", "--unshare-uts", "--unshare-cgroup-try",
             "--new-session", "--die-with-parent", "--cap-drop", "ALL"});
  for (std::string_view cap : kFileCapabilities) add(args, {"--cap-add", cap});
  if (extra != nullptr && !extra->capability.empty()) add(args, {"--cap-add", extra->capability});
  add(args, {"--chdir", insideWorkingDir(), "--", program});
  args.insert(args.end(), argv.begin() + 1, argv.end());
  return args;
}

CommandResult SimCommandRunner::run(const std::vector<std::string>& argv,
                                    const CommandOptions& options) {
  CommandResult result;
  if (argv.empty()) {
    result.errorNumber = EINVAL;
    return result;
  }
  const bool confinedCommand = runsForReal(argv);
  // A program of the unit that bears a command's name (a planted "cp") stays confined.
  if (const std::string real = confinedCommand ? "" : unitProgram(argv[0]); !real.empty())
    return startUnitProgram(argv, real, options);
  if (!confinedCommand) {
    recordAction(commandLine(argv));
    result.status = 0;
    result.recorded = true;
    if (!options.wait && options.onExit) options.onExit(result);
    return result;
  }
  if (access(kBwrap, X_OK) != 0) {
    static bool told = false;
    if (!told) {
      std::fprintf(stderr,
                   "simulated board: %s (bubblewrap) is missing, no command can run confined\n",
                   kBwrap);
    }
    told = true;
    result.errorNumber = ENOENT;
    return result;
  }
  const std::string program = findProgram(argv[0]);
  if (program.empty()) {
    // As the shell reports a program it cannot find.
    result.status = 127;
    result.errorNumber = ENOENT;
    return result;
  }
  return executeCommand(confined(argv, program), options);
}

}  // namespace platform
