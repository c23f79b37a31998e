// A fresh unit root for one test: a private temporary directory that becomes this
// process's ORVANE_ROOT for the test's life and is removed afterwards. It starts with
// the unit's usual directories: /tmp, /var/log, /flash/conf, /flash/dovuvez, /etc, /dev.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qntest {

class UnitRoot {
 public:
  UnitRoot();
  ~UnitRoot();
  UnitRoot(const UnitRoot&) = delete;
  UnitRoot& operator=(const UnitRoot&) = delete;

  const std::string& path() const { return path_; }
  // The real path of a unit path ("/flash/conf/x" -> "<root>/flash/conf/x").
  std::string real(std::string_view unitPath) const;

  // Writes a file at a unit path, creating its directories.
  void writeFile(std::string_view unitPath, std::string_view content) const;
  std::string readFile(std::string_view unitPath) const;

  // The lines of the platform action log so far.
  std::vector<std::string> actions() const;

 private:
  std::string path_;
  std::string previous_;
};

// Runs a real tool (cmp, python3, tar, ...) on the machine, as an argument list with
// paths as they are (no unit root, no confinement): its standard output, and its exit
// status in status. input, if any, goes to its standard input; withErrors adds its
// standard error to the output.
std::string commandOutput(const std::vector<std::string>& argv, int* status = nullptr,
                          const std::string& input = {}, bool withErrors = false);

// Runs a shell command line written by the test itself (never data), returns its
// standard output; for checks with real tools (cmp, python3, tar, ...).
std::string shellOutput(const std::string& commandLine, int* status = nullptr);

// Runs a python3 script written by the test; its standard output without the final
// newline, and its exit status through status.
std::string pythonOutput(const std::string& script, int* status);

// How many descriptors this process has open (the entries of /proc/self/fd).
int openDescriptors();

// Whether this process runs under a tracer (the suite's syscall check): then strace
// cannot trace the programs it starts.
bool tracedItself();

// Whether strace can trace a program here (it cannot under a tracer or without ptrace).
bool straceWorks();
// Runs the tests of this program that match filter again under strace, tracing the given
// calls ("openat", "%file,%desc") into log: the run's exit status. The leak check of a
// sanitizer build is off for that run, since it cannot run under a tracer.
int rerunUnderStrace(const std::string& filter, const std::string& calls, const std::string& log);

}  // namespace qntest
