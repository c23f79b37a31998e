#include "TelephonyUnit.h"

#include <fstream>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace qntest {

void loopbackUp() { bringLoopbackUp(); }

pid_t spawnWithNullInput(const std::vector<std::string>& argv, const std::string& outputFile) {
  return spawn(argv, outputFile.c_str(), true);
}

int waitExit(pid_t pid, std::chrono::milliseconds deadline) { return waitChild(pid, deadline); }

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

::testing::AssertionResult waitForText(const std::string& path, const std::string& text,
                                       std::chrono::milliseconds deadline) {
  return qntest::waitUntil(
      path + " holding \"" + text + "\"",
      [&] { return readAll(path).find(text) != std::string::npos; }, deadline);
}

std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(readAll(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
  }
  return lines;
}

LogServerPeer::LogServerPeer(const std::string& outputFile, int verbosity) : output_(outputFile) {
  loopbackUp();
  pid_ = spawnWithNullInput({QN_TRACESTORE_PROGRAM, "-v", std::to_string(verbosity)}, outputFile);
  waitForText(outputFile, "ready", std::chrono::seconds(5));
}

LogServerPeer::~LogServerPeer() { stop(); }

long LogServerPeer::cpuTicks() const {
  std::istringstream in(readAll("/proc/" + std::to_string(pid_) + "/stat"));
  std::string field;
  long utime = 0, stime = 0;
  // The fields after the command name in parentheses: 14 and 15 are utime and stime.
  std::string all = in.str();
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

int LogServerPeer::stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  const int status = waitExit(pid_, std::chrono::seconds(5));
  pid_ = -1;
  return status;
}

std::string hexText(const void* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace qntest
