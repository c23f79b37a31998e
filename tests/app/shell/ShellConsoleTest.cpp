// The built shell on a pseudo-terminal of its own (tests/app/shell/shell_console.py runs
// each scenario), with the built core in a private network where a scenario needs one.
#include <chrono>
#include <signal.h>
#include <string>

#include <gtest/gtest.h>

#include "ShellScenario.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {
using namespace std::chrono_literals;

using shelltest::fileText;

// A running script: the file that takes its output and its process id, -1 until it is spawned.
struct Scenario {
  std::string output;
  pid_t pid = -1;
};

// Returns as soon as the script is spawned, so a test can act while it runs; finish() must follow
// to wait for the child and judge it. The output file is named after the scenario, so two running
// at once need different names.
Scenario start(const std::string& name) {
  Scenario s;
  s.output = ::testing::TempDir() + "shell_" + name + ".txt";
  s.pid = qntest::spawn({"python3", QN_SOURCE_DIR "/tests/app/shell/shell_console.py", name,
                         qntest::programPath("shell"), QN_SOURCE_DIR "/tests/peers/standins"},
                        s.output.c_str(), true);
  return s;
}

// The scenario's status: 0 when it held; its output in the failure message.
void finish(const Scenario& s, std::chrono::milliseconds deadline = 60s) {
  // A failed spawn shows up here, before there is anything to wait for.
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(qntest::waitChild(s.pid, deadline), 0) << fileText(s.output);
}
}  // namespace

TEST(ShellConsole, TerminalIsRawWhileItRunsAndAsItWasAfterExit) { finish(start("terminal")); }

TEST(ShellConsole, CtrlCIsIgnoredAndUpRecallsTheLastLine) { finish(start("keys")); }

TEST(ShellConsole, EndOfInputEndsTheShellWithStatusZeroAndLittleCpu) {
  finish(start("end_of_input"));
}

TEST(ShellConsole, WithoutACoreTheWarningThenThePrompt) {
  QN_IN_PRIVATE_NETWORK();
  // The new network has its loopback brought up by hand, as no CoreUnit is built in this test.
  ASSERT_TRUE(qntest::bringLoopbackUp());
  finish(start("no_core"));
}

TEST(ShellConsole, OneShotLinesPrintTheirResultLine) {
  QN_IN_PRIVATE_NETWORK();
  // Declared before the script starts, so the core lives until finish() has returned.
  qntest::CoreUnit unit;
  finish(start("one_shot"));
}

TEST(ShellConsole, ReportsOfTheCallEngineWhileVerboseIsOn) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  finish(start("reports"));
}

TEST(ShellConsole, TwoShellsAtOnceInTheCoresClientList) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  finish(start("two_shells"));
}

TEST(ShellConsole, TheCoresCloseEndsTheShellWithStatusZero) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  const Scenario s = start("core_close");
  // The script writes READY to its output file once the shell is at its prompt; a signal sent
  // earlier could end the core before the shell had connected.
  ASSERT_TRUE(qntest::waitUntil(
      "the shell at its prompt",
      [&] { return fileText(s.output).find("READY") != std::string::npos; }, 30s));
  ASSERT_TRUE(unit.program().signal(SIGTERM));
  finish(s);
}
