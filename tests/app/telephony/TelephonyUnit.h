// Helpers of the call engine's tests: the built telephony program started with its input
// from the null device and the lines of a program's output file (the log-server stand-in
// and waiting for text come from support/LogServerPeer.h). Only inside a test's private network
// (port 9111 and 7999 belong to the test there).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogServerPeer.h"

namespace qntest {

// Brings the private network's loopback up (the core unit does so itself).
void loopbackUp();

pid_t spawnWithNullInput(const std::vector<std::string>& argv, const std::string& outputFile);
int waitExit(pid_t pid, std::chrono::milliseconds deadline);
// The lines of the file that hold text after the time stamp and channel.
std::vector<std::string> linesOf(const std::string& path);

// A fixture whose Frame (logger, log link, host) lives for the whole suite, so that its
// construction tries the log link only once.
template <class Frame>
class SuiteFrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { frame = new Frame; }
  static void TearDownTestSuite() {
    delete frame;
    frame = nullptr;
  }
  static inline Frame* frame = nullptr;
};

// Lower-case hex of bytes, the form python3's bytes.hex() prints and fromhex() reads.
std::string hexText(const void* data, size_t length);

}  // namespace qntest
