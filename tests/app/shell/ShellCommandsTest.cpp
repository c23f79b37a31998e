// The shell's sending commands one `shell -cmd` at a time against the built core, with
// test clients in the roles of the processes they address (tests/app/shell/
// shell_commands.py holds the table and checks each row); then the same rows without a
// core.
#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "ShellScenario.h"
#include "app/common/PublicGroup.h"
#include "app/shell/console/ShellTestSetup.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {
using namespace std::chrono_literals;

using shelltest::fileText;

// Runs a scenario of the table: its exit status, its output in the failure message.
// The core's log lines are taken in meanwhile, so that none is lost to a full socket.
void runScenario(const std::string& name, std::chrono::seconds deadline,
                 qntest::LogCollector* log = nullptr) {
  const std::string output = ::testing::TempDir() + "shell_commands_" + name + ".txt";
  const std::vector<std::string> argv = {"python3",
                                         QN_SOURCE_DIR "/tests/app/shell/shell_commands.py",
                                         name,
                                         qntest::programPath("shell"),
                                         QN_SOURCE_DIR "/tests/peers/standins",
                                         publicGroupPassword(),
                                         ShellTestSetup::dnsServer(),
                                         ShellTestSetup::directoryHost(),
                                         ShellTestSetup::publicDevices(),
                                         ShellTestSetup::groupName(),
                                         ShellTestSetup::groupPassword(),
                                         ShellTestSetup::groupDevices(),
                                         ShellTestSetup::usbDevice()};
  const pid_t pid = qntest::spawn(argv, output.c_str(), true);
  ASSERT_GT(pid, 0);
  int status = -1;
  const bool ended = qntest::waitUntil(
      "the scenario's end",
      [&] {
        if (log != nullptr) (void)log->drain();
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      deadline, 50ms);
  if (!ended) {
    (void)kill(pid, SIGKILL);
    (void)waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(output);
}
}  // namespace

TEST(ShellCommands, EverySendingRowReachesItsProcessThenKillEndsTheCore) {
  if (!qntest::insidePrivateNetwork()) {
    ASSERT_EQ(0, qntest::rerunInPrivateNetwork(std::chrono::seconds(240)));
    return;
  }
  qntest::CoreUnit unit;
  runScenario("table", 200s, &unit.log());
  EXPECT_EQ(0, unit.program().wait(10s));
  EXPECT_TRUE(unit.log().waitFor("Server received shutdown request from client type 5"));
  EXPECT_TRUE(unit.log().waitFor(
      "Special-dump-to-compressed-file-remote-command: /flash/conf/loggerReboot.txt"));
}

TEST(ShellCommands, WithoutACoreEverySendingRowPrintsItsLinesAndGivesZero) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  runScenario("no_core", 110s);
}
