/*
 * Reads a process's CPU time and memory from its /proc entries. Each reader falls back to 0 when
 * the process or the field is gone.
 */
#include "support/ProcessStats.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace qntest {

long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name in parentheses may itself hold spaces or brackets, so fields are counted from
  // the last bracket.
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 2));
  std::string skip;
  // Skips fields 3 to 13, leaving user time (14) and system time (15) next.
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long long cpuNanoseconds(pid_t pid) {
  long long total = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    // The first number in schedstat is the thread's time on a CPU; a thread that ends during the
    // walk adds nothing.
    std::ifstream in(task.path() / "schedstat");
    long long onCpu = 0;
    if (in >> onCpu) total += onCpu;
  }
  return total;
}

bool sanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace qntest
