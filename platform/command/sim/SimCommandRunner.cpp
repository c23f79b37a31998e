#include "platform/command/sim/SimCommandRunner.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/board/Board.h"

namespace platform {
namespace {

// Commands that only read, or only write files they are given.
constexpr std::string_view kReadOnly[] = {
    "cat", "ls", "ps", "fuser", "true", "false", "echo", "sleep", "md5sum", "sha256sum",
    "wc", "head", "tail", "cmp", "uname", "df", "uptime", "free", "zcat", "printf",
};
constexpr std::string_view kFileWriters[] = {"gzip", "gunzip", "cp", "mv", "rm", "tar", "touch", "mkdir"};

std::string_view baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

template <size_t N>
bool contains(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool isUnderRoot(const std::string& mapped) {
  std::string root = unitRoot();
  if (mapped == "/dev/null") return true;
  return !root.empty() && mapped.compare(0, root.size() + 1, root + "/") == 0 &&
         mapped.find("/../") == std::string::npos;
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

}  // namespace

bool SimCommandRunner::runsForReal(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::string_view name = baseName(argv[0]);
  if (name == "date") return dateOnlyReads(argv);
  if (name == "dmesg") return dmesgOnlyReads(argv);
  if (contains(kReadOnly, name)) return true;
  if (!contains(kFileWriters, name)) return false;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!argv[i].empty() && argv[i].front() == '/' && !isUnderRoot(unitPath(argv[i]))) return false;
  }
  return true;
}

CommandResult SimCommandRunner::run(const std::vector<std::string>& argv, const CommandOptions& options) {
  if (!runsForReal(argv)) {
    CommandResult result;
    if (argv.empty()) {
      result.errorNumber = EINVAL;
      return result;
    }
    recordAction(commandLine(argv));
    result.status = 0;
    result.recorded = true;
    if (!options.wait && options.onExit) options.onExit(result);
    return result;
  }
  std::vector<std::string> mapped = argv;
  for (size_t i = 1; i < mapped.size(); ++i) {
    if (!mapped[i].empty() && mapped[i].front() == '/') mapped[i] = unitPath(mapped[i]);
  }
  return executeCommand(mapped, options);
}

}  // namespace platform
