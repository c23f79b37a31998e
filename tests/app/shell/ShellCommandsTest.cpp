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

// Runs a scenario of a script: its exit status, its output in the failure message.
// The core's log lines are taken in meanwhile, so that none is lost to a full socket.
void runScript(const std::string& script, const std::string& name,
               const std::vector<std::string>& extra, std::chrono::seconds deadline,
               qntest::LogCollector* log = nullptr) {
  const std::string output = ::testing::TempDir() + script + "_" + name + ".txt";
  std::vector<std::string> argv = {"python3", QN_SOURCE_DIR "/tests/app/shell/" + script, name,
                                   qntest::programPath("shell"),
                                   QN_SOURCE_DIR "/tests/peers/standins"};
  argv.insert(argv.end(), extra.begin(), extra.end());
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

void runScenario(const std::string& name, std::chrono::seconds deadline,
                 qntest::LogCollector* log = nullptr) {
  runScript("shell_commands.py", name,
            {publicGroupPassword(), ShellTestSetup::dnsServer(), ShellTestSetup::directoryHost(),
             ShellTestSetup::publicDevices(), ShellTestSetup::groupName(),
             ShellTestSetup::groupPassword(), ShellTestSetup::groupDevices(),
             ShellTestSetup::usbDevice()},
            deadline, log);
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

// The queries and settings against the core, the login from a second address, and the
// updater modes that the core logs.
TEST(ShellQueries, AnswersVariablesLoginAndSettingsThroughTheCore) {
  if (!qntest::insidePrivateNetwork()) {
    ASSERT_EQ(0, qntest::rerunInPrivateNetwork(std::chrono::seconds(280)));
    return;
  }
  qntest::CoreUnit unit;
  runScript("shell_queries.py", "queries", {ShellTestSetup::ntpServer(0)}, 240s, &unit.log());
  std::vector<std::string> modes;
  for (const std::string& line : unit.log().drain()) {
    const size_t at = line.find("System update mode set to ");
    if (at != std::string::npos) modes.push_back(line.substr(at + 26, 3));
  }
  EXPECT_EQ((std::vector<std::string>{"006", "007", "002"}), modes);
}

TEST(ShellQueries, LogbufWithoutASegmentAndWithOneOfAWriter) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  runScript("shell_queries.py", "logbuf", {ShellTestSetup::ntpServer(0)}, 60s);
}

// "ntp" reads the server back from the core after the real storage sent its set and
// took the new name.
TEST(ShellQueries, NtpReadBackThroughTheRealStorage) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  qntest::Program storage(qntest::programPath("storage"), {},
                          ::testing::TempDir() + "shell_ntp_storage.txt");
  ASSERT_TRUE(unit.log().waitFor("Initial set of system variables received from 'storage'",
                                 std::chrono::seconds(20)));
  const std::string before = shelltest::shellOutput("ntp");
  EXPECT_EQ(0u, before.find("NTP server: [")) << before;
  EXPECT_EQ("", shelltest::shellOutput("ntp 2"));
  EXPECT_TRUE(qntest::waitUntil("the new server read back", [] {
    return shelltest::shellOutput("ntp") ==
           std::string("NTP server: [") + ShellTestSetup::ntpServer(1) + "]\r\n";
  }));
  EXPECT_EQ("", shelltest::shellOutput("ntp my-time.example.org"));
  EXPECT_EQ("NTP server: [my-time.example.org]\r\n", shelltest::shellOutput("ntp"));
}
