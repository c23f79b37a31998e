// The tools' scenarios on the run command's unit under `strace -f`: none of the calls that
// could change the machine (scripts/check-syscalls.py), no file written outside the unit
// roots and the build tree, and no signal to a process outside the run
// (tests/scenarios/tools/check_tools_trace.py).
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest {
namespace {

TEST(ToolsSafety, TheRunMakesNoCallThatCouldChangeTheMachineNorWritesOrSignalsOutside) {
  if (tracedItself()) GTEST_SKIP() << "the suite's own tracer checks every test";
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/strace.log");
  const std::string calls = safetyTraceCalls(true);
  // With a seccomp filter the traced programs stop only at the calls it records.
  const pid_t pid = spawnSelfUnderStrace(
      {"-f", "-qq", "--seccomp-bpf", "--pidns-translation", "-e", "trace=" + calls, "-e",
       "signal=none", "-o", log},
      {"--gtest_filter=ToolsRun.StartsThe*:ToolsRun.TheShellsKill*:ToolsUpdate.AFull*"},
      scratch.real("/tmp/scenarios.out").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(0, waitChild(pid, std::chrono::seconds(280)))
      << scratch.readFile("/tmp/scenarios.out").substr(0, 20000);
  int status = -1;
  const std::string machine = checkTrace("scripts/check-syscalls.py", {log}, &status);
  EXPECT_EQ(0, status) << machine;
  const std::string outside =
      checkTrace("tests/scenarios/tools/check_tools_trace.py", {log, QN_BINARY_DIR}, &status);
  EXPECT_EQ(0, status) << outside;
}

// The trace check itself, on a small trace: a write under /etc and a signal to a process
// the trace never saw are findings; the unit root's files and a signal 0 are not.
TEST(ToolsSafety, TheTraceCheckFindsWritesAndSignalsOutside) {
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/trace.log");
  scratch.writeFile(
      "/tmp/trace.log",
      "100   openat(AT_FDCWD, \"/tmp/orvane-test-x/flash/conf/a\", O_WRONLY|O_CREAT, 0644) = 3\n"
      "100   openat(AT_FDCWD, \"/etc/passwd\", O_RDONLY) = 4\n"
      "101   openat(AT_FDCWD, \"/etc/hosts\", O_WRONLY|O_TRUNC) = 5\n"
      "101   kill(100, SIGTERM)                = 0\n"
      "101   kill(4242, 0)                     = -1 ESRCH (No such process)\n"
      "101   kill(-1, SIGKILL)                 = 0\n"
      "100   rename(\"/tmp/orvane-test-x/a\", \"/var/b\") = 0\n");
  int status = -1;
  const std::string findings = commandOutput(
      {"python3", std::string(QN_SOURCE_DIR) + "/tests/scenarios/tools/check_tools_trace.py", log,
       QN_BINARY_DIR},
      &status, {}, true);
  EXPECT_EQ(status, 1) << findings;
  EXPECT_NE(findings.find("/etc/hosts"), std::string::npos) << findings;
  EXPECT_NE(findings.find("kill(-1, SIGKILL)"), std::string::npos) << findings;
  EXPECT_NE(findings.find("/var/b"), std::string::npos) << findings;
  EXPECT_EQ(findings.find("/etc/passwd"), std::string::npos) << findings;
  EXPECT_EQ(findings.find("kill(100"), std::string::npos) << findings;
  EXPECT_EQ(findings.find("kill(4242"), std::string::npos) << findings;
}

}  // namespace
}  // namespace qntest
