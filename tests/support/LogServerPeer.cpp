/*
 * Runs the log server as a child process and observes it from outside, through its output file and
 * the kernel's /proc tables. The constructor brings loopback up before spawning the program, then
 * waits for the port; the destructor ends the process through stop().
 */
#include "support/LogServerPeer.h"

#include <fstream>
#include <signal.h>
#include <sstream>

#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace qntest {

std::string readAll(const std::string& path) {
  // A file that cannot be opened reads as empty, so waitForText may begin before the file exists.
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

bool logPortHeld() {
  // /proc/net/udp: "  sl: 0100007F:2397 ..." with the local port in hexadecimal.
  std::ifstream in("/proc/net/udp");
  std::string line;
  while (std::getline(in, line)) {
    // The second colon of a row stands before the local port, and 9111 is 0x2397. The heading row
    // has no colon and is passed over.
    const size_t colon = line.find(':', line.find(':') + 1);
    if (colon != std::string::npos && line.compare(colon, 6, ":2397 ") == 0) return true;
  }
  return false;
}

::testing::AssertionResult waitForLogPort(std::chrono::milliseconds deadline) {
  return qntest::waitUntil("UDP port 9111 held", logPortHeld, deadline);
}

LogServerPeer::LogServerPeer(const std::string& program, const std::string& outputFile,
                             int verbosity)
    : output_(outputFile) {
  bringLoopbackUp();
  pid_ = spawn({program, "-v", std::to_string(verbosity)}, outputFile.c_str(), true);
  waitForLogPort(std::chrono::seconds(5));
}

LogServerPeer::~LogServerPeer() { stop(); }

long LogServerPeer::cpuTicks() const {
  std::istringstream in(readAll("/proc/" + std::to_string(pid_) + "/stat"));
  std::string field;
  long utime = 0, stime = 0;
  // The fields after the command name in parentheses: 14 and 15 are utime and stime.
  std::string all = in.str();
  // The command name may itself contain spaces or ')', so counting starts after the last ')', at
  // field 3.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

int LogServerPeer::stop() {
  // Lets the destructor run after an explicit stop() without signalling again.
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  const int status = waitChild(pid_, std::chrono::seconds(5));
  pid_ = -1;
  return status;
}

}  // namespace qntest
