// The processes beside the hub when no hub answers: each logs its warning and the end of
// its run, and exits 1, so that the run command and a supervisor can tell.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

struct Case {
  const char* program;
  const char* warning;
};

constexpr Case kCases[] = {
    {"storage", "WARNING: Cannot connect to server 127.0.0.1, code "},
    {"hardware", "Cannot connect to server - aborted!"},
    {"telephony", "WARNING: Cannot connect to server - aborted!"},
};

TEST(HubStart, WithoutAHubEachProcessExitsOne) {
  QN_IN_PRIVATE_NETWORK();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    qntest::UnitRoot root;
    const std::string out = root.real("/var/log/start.out");
    qntest::Program program(qntest::programPath(c.program), {"-log", "conso"}, out);
    EXPECT_EQ(1, program.wait(std::chrono::seconds(20)));
    const std::string text = root.readFile("/var/log/start.out");
    EXPECT_NE(std::string::npos, text.find(c.warning)) << text;
    EXPECT_NE(std::string::npos, text.find("Exiting.")) << text;
  }
}

}  // namespace
