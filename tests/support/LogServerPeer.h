// The call-control log server started as a program for a test, with its input from the
// null device and its output in a file, and reading such output files. Only inside a
// test's private network (the log port belongs to the test there).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace qntest {

class LogServerPeer {
 public:
  // Starts program (the log server) at the verbosity and waits until it holds its port.
  LogServerPeer(const std::string& program, const std::string& outputFile, int verbosity = 0);
  ~LogServerPeer();
  LogServerPeer(const LogServerPeer&) = delete;
  LogServerPeer& operator=(const LogServerPeer&) = delete;
  pid_t pid() const { return pid_; }
  // The CPU time (user + system clock ticks) the server has used.
  long cpuTicks() const;
  // Stops it; its exit status.
  int stop();

 private:
  pid_t pid_ = -1;
  std::string output_;
};

// True while a UDP socket of the calling process's network is bound to the call-control
// log port 9111.
bool logPortHeld();
// Until the log port is held, or the deadline passes.
::testing::AssertionResult waitForLogPort(
    std::chrono::milliseconds deadline = std::chrono::seconds(10));

std::string readAll(const std::string& path);
// Until the file holds text, or the deadline passes (the failure names both).
::testing::AssertionResult waitForText(
    const std::string& path, const std::string& text,
    std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace qntest
