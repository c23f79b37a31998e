// The by-address two-unit scenario under `strace -f`: none of the calls that could change the
// machine (rebooting, setting the clock, mounting, changing the machine's interfaces,
// port I/O), as scripts/check-syscalls.py reads the trace. (Every scenario itself checks
// that its captures hold only datagrams of the test network and that no codec stand-in
// refused a destination.)
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest::scenario {
namespace {

TEST(TwoUnitSafety, TheScenariosMakeNoCallThatCouldChangeTheMachine) {
  if (tracedItself()) GTEST_SKIP() << "the suite's own tracer checks every test";
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/strace.log");
  const std::string calls = safetyTraceCalls();
  const pid_t pid = spawnSelfUnderStrace(
      {"-f", "-qq", "--pidns-translation", "-e", "trace=" + calls, "-e", "signal=none", "-o", log},
      {"--gtest_filter=TwoUnitsByAddress.ACallsB*"}, scratch.real("/tmp/scenarios.out").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(0, waitChild(pid, std::chrono::seconds(240)))
      << scratch.readFile("/tmp/scenarios.out").substr(0, 20000);
  // The trace followed the units' programs into their namespaces.
  const std::string trace = commandOutput({"grep", "-c", "setns(", log});
  EXPECT_GT(std::atoi(trace.c_str()), 0);
  int status = -1;
  const std::string findings = checkTrace("scripts/check-syscalls.py", {log}, &status);
  EXPECT_EQ(0, status) << findings;
}

}  // namespace
}  // namespace qntest::scenario
