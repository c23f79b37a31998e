// The hub's board watchdog over the simulated board: the board library's calls on a
// board with the controller's watchdog, the CPLD register on a type-2 CPLD board, and
// what a pending reboot leaves armed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/IPClogger.h"
#include "app/core/server/MyServer.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;
using platform::SimPanelConfig;

// Times handed to onTimer are multiples of this period, and each returned value is passed in as
// the next time, so no test waits on a real clock.
constexpr int64_t kPass = MyServer::kTimerPeriodUs;

// Type 1 makes the tests below see the library's watchdog calls and no register write. Type 2
// makes them see register writes and no library call.
SimPanelConfig cpldBoard(uint8_t type, uint8_t version) {
  SimPanelConfig c;
  c.typeAtD000 = type;
  c.versionAtD000 = version;
  return c;
}

// The action log without the port access that the CPLD probe asks for.
std::vector<std::string> libraryCalls(const qntest::UnitRoot& root) {
  std::vector<std::string> calls;
  // rfind with position 0 matches only at the start of the entry, so this drops lines that begin
  // with iopl and keeps the rest in order.
  for (const std::string& a : root.actions())
    if (a.rfind("iopl", 0) != 0) calls.push_back(a);
  return calls;
}

// The order matters: the failure test compares prefixes of this list, so a start call added here
// also shifts that test's counts.
const std::vector<std::string> kStart = {"cgos initialize", "cgos available", "cgos board open 0",
                                         "cgos watchdog available 0",
                                         "watchdog arm 10 10000 3600000 0"};

TEST(HubWatchdog, ACgosBoardIsArmedFedEveryPassAndDisabledAtANormalExit) {
  qntest::UnitRoot root;
  SimPanel::configure(cpldBoard(1, 9));
  IPClogger log("Core");
  {
    // The block ends the server before the action log is read, so the calls made by its destructor
    // are in the comparison.
    MyServer server(9, log);
    int64_t now = 100 * kPass;
    for (int i = 0; i < 3; ++i) now = server.onTimer(now);
  }
  std::vector<std::string> expected = kStart;
  for (int i = 0; i < 3; ++i) expected.emplace_back("watchdog trigger");
  for (const char* end : {"watchdog disable", "cgos board close", "cgos uninitialize"})
    expected.emplace_back(end);
  EXPECT_EQ(expected, libraryCalls(root));
  EXPECT_EQ(0u, SimPanel::watchdogWrites());
}

TEST(HubWatchdog, APendingRebootEndsTheFeedingAndLeavesTheWatchdogArmed) {
  qntest::UnitRoot root;
  SimPanel::configure(cpldBoard(1, 9));
  IPClogger log("Core");
  {
    MyServer server(9, log);
    int64_t now = server.onTimer(100 * kPass);
    // The pass before this call accounts for the single trigger expected below. The pass after it
    // must add none, and the exit must close the board without a disable.
    server.leaveWatchdogArmed();
    server.onTimer(now);
  }
  std::vector<std::string> expected = kStart;
  expected.emplace_back("watchdog trigger");
  expected.emplace_back("cgos board close");
  expected.emplace_back("cgos uninitialize");
  EXPECT_EQ(expected, libraryCalls(root));
}

TEST(HubWatchdog, ATypeTwoCpldGets254EveryPassAnd255AtANormalExit) {
  qntest::UnitRoot root;
  SimPanel::configure(cpldBoard(2, 1));
  IPClogger log("Core");
  {
    MyServer server(9, log);
    int64_t now = 100 * kPass;
    for (int i = 0; i < 3; ++i) {
      now = server.onTimer(now);
      EXPECT_EQ(254, SimPanel::watchdog());
    }
    // Counted while the server still lives: three passes, three writes. The destructor adds the
    // fourth, which carries 255.
    EXPECT_EQ(3u, SimPanel::watchdogWrites());
  }
  EXPECT_EQ(255, SimPanel::watchdog());
  EXPECT_EQ(4u, SimPanel::watchdogWrites());
  EXPECT_TRUE(libraryCalls(root).empty());
}

TEST(HubWatchdog, ATypeTwoCpldAfterARebootRequestIsNeitherFedNorWrittenAtExit) {
  qntest::UnitRoot root;
  SimPanel::configure(cpldBoard(2, 1));
  IPClogger log("Core");
  {
    MyServer server(9, log);
    server.leaveWatchdogArmed();
    server.onTimer(100 * kPass);
  }
  EXPECT_EQ(0u, SimPanel::watchdogWrites());
}

// Each start failure stops the start there: no later start call, and the exit still
// uninitialises the library.
TEST(HubWatchdog, StartFailuresLeaveTheHubWithoutABoardWatchdog) {
  struct Case {
    const char* failing;
    // The failing call is itself logged and counted: when the board open fails, initialize,
    // available and board open make 3.
    size_t calls;  // of kStart, before the uninitialise at the exit
  };
  const Case cases[] = {
      {"cgos available", 2}, {"cgos board open", 3}, {"cgos watchdog available", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    qntest::UnitRoot root;
    root.writeFile("/var/lib/simboard/cgos-fail", std::string(c.failing) + "\n");
    SimPanel::configure(cpldBoard(1, 9));
    IPClogger log("Core");
    {
      MyServer server(9, log);
      server.onTimer(100 * kPass);
    }
    std::vector<std::string> expected(kStart.begin(), kStart.begin() + static_cast<long>(c.calls));
    std::vector<std::string> actions = libraryCalls(root);
    // The min keeps the range inside the log when fewer calls were recorded, so a short log fails
    // the comparison instead of reading past its end.
    std::vector<std::string> head(
        actions.begin(), actions.begin() + static_cast<long>(std::min(actions.size(), c.calls)));
    EXPECT_EQ(expected, head);
    // The head says nothing about later entries, so the whole log is searched for an arming call.
    for (const std::string& a : actions) EXPECT_EQ(std::string::npos, a.find("watchdog arm"));
    EXPECT_EQ("cgos uninitialize", actions.back());
  }
}

}  // namespace
