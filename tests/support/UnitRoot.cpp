/*
 * Gives a test a private directory as the process-wide unit root, and runs outside tools for its
 * checks. The constructor swaps the root in and the destructor puts the previous one back, so
 * nested roots must end in reverse order. The command helpers pass back output and exit status;
 * the tracing part finds out whether strace can work here and runs this test program again under
 * it.
 */
#include "support/UnitRoot.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "platform/portio/sim/SimPortIO.h"

namespace qntest {

UnitRoot::UnitRoot() {
  previous_ = platform::unitRoot();
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/orvane-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  for (const char* dir : {"/tmp", "/var/log", "/flash/conf", "/flash/dovuvez", "/etc", "/dev"}) {
    std::filesystem::create_directories(path_ + dir);
  }
  platform::setUnitRoot(path_);
  platform::simPortIO().reset();
}

UnitRoot::~UnitRoot() {
  platform::simPortIO().reset();
  platform::setUnitRoot(previous_);
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Under this root, also while another unit's root is the process's (two units in a test).
std::string UnitRoot::real(std::string_view unitPath) const {
  return platform::unitPathUnder(path_, unitPath);
}

void UnitRoot::writeFile(std::string_view unitPath, std::string_view content) const {
  std::filesystem::path p = real(unitPath);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened reads as empty, the same as an empty file.
std::string UnitRoot::readFile(std::string_view unitPath) const {
  std::ifstream in(real(unitPath), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> UnitRoot::actions() const {
  std::vector<std::string> lines;
  // The log path is asked of the platform and not built with real(), so with two roots alive the
  // result does not depend on which object is asked.
  std::ifstream in(platform::actionLogPath());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string commandOutput(const std::vector<std::string>& argv, int* status,
                          const std::string& input, bool withErrors) {
  platform::CommandOptions options;
  options.captureOutput = true;
  options.mergeStderr = withErrors;
  options.input = input;
  platform::CommandResult result = platform::executeCommand(argv, options);
  if (status) *status = result.status;
  return result.output;
}

std::string shellOutput(const std::string& commandLine, int* status) {
  std::string out;
  FILE* p = popen(commandLine.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int raw = pclose(p);
  // A command ended by a signal has no exit status and is reported as -1, as a failed popen is.
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string pythonOutput(const std::string& script, int* status) {
  // The "-" makes python3 read the script from standard input, so it needs no file and no shell
  // quoting.
  std::string out = commandOutput({"python3", "-"}, status, script);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int openDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  // Less the descriptor of the listing itself.
  return n - 1;
}

bool tracedItself() {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The tag is 10 characters long; for "TracerPid:\t0" stoi skips the tab and gives 0, meaning no
  // tracer.
  while (std::getline(in, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  return false;
}

bool straceWorks() {
  if (tracedItself()) return false;
  int rc = -1;
  // A trial on the program true: the status is nonzero both when strace is missing and when
  // tracing is refused.
  shellOutput("strace -f -qq -o /dev/null true", &rc);
  return rc == 0;
}

int rerunUnderStrace(const std::string& filter, const std::string& calls, const std::string& log) {
  // readlink writes no terminator; the zeroed buffer and the spare byte supply it. The link is
  // resolved here because in a child /proc/self would be another process.
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  int rc = -1;
  // The word sh after the script becomes $0, so calls, log, self and filter arrive as $1 to $4 and
  // need no quoting of their own.
  commandOutput({"sh", "-c",
                 "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -e trace=\"$1\" "
                 "-o \"$2\" \"$3\" --gtest_filter=\"$4\" > /dev/null 2>&1",
                 "sh", calls, log, self, filter},
                &rc);
  return rc;
}

}  // namespace qntest
