// The shell as an engineer types it, on a terminal of tmux inside unit A of the two-unit
// harness: the client list, the Ethernet ports, a call by name to unit B with the call
// engine's reports shown, the disconnect, and the terminal as it was after "exit".
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenarios/TwoUnits.h"
#include "support/CallCommands.h"
#include "support/CoreUnit.h"
#include "support/UnitNamespace.h"
#include "support/Wait.h"

namespace qntest::scenario {
namespace {

// A tmux server of the test's own (its socket in the unit's root), with one window that
// runs a plain shell inside the unit's namespace; the server ends with the object.
class Terminal {
 public:
  Terminal(NetUnit& unit, const std::string& socket) : unit_(unit), socket_(socket) {
    UnitNamespace::Scope inside(unit_.space());
    started_ = tmux({"new-session", "-d", "-s", "unit", "-x", "150", "-y", "50",
                     "env PS1='$ ' bash --norc --noprofile"}) == 0;
  }
  ~Terminal() { (void)tmux({"kill-server"}); }
  bool started() const { return started_; }
  // Types a line and Enter.
  bool type(const std::string& line) {
    return tmux({"send-keys", "-t", "unit", "-l", line}) == 0 &&
           tmux({"send-keys", "-t", "unit", "Enter"}) == 0;
  }
  // The whole window, its history too.
  std::string screen() {
    int status = -1;
    const std::string out = commandOutput(
        {"tmux", "-S", socket_, "capture-pane", "-p", "-J", "-t", "unit", "-S", "-"}, &status);
    return status == 0 ? out : std::string();
  }
  bool shows(const std::string& text, std::chrono::milliseconds deadline = 20s) {
    return waitUntil(
        "\"" + text + "\" on the terminal",
        [&] { return screen().find(text) != std::string::npos; }, deadline);
  }
  // How often text is on the terminal.
  int count(const std::string& text) {
    const std::string all = screen();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

 private:
  int tmux(std::vector<std::string> words) {
    words.insert(words.begin(), {"tmux", "-S", socket_});
    int status = -1;
    (void)commandOutput(words, &status);
    return status;
  }
  NetUnit& unit_;
  std::string socket_;
  bool started_ = false;
};

TEST(ToolsConsole, AShellUnderTmuxCallsTheOtherUnitByNameAndLeavesTheTerminalAsItWas) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(std::chrono::seconds(240)));
    return;
  }
  TwoUnits units;
  UnitSetup setupA{"studio-a", "newsroom", "desk-42", {"G.722", "PCM"}, false};
  UnitSetup setupB{"studio-b", "newsroom", "desk-42", {"G.722", "PCM"}, true};
  ASSERT_TRUE(units.up(setupA, setupB, true));
  const auto limit = std::chrono::steady_clock::now() + 30s;
  std::string line;
  while (std::chrono::steady_clock::now() < limit && recordField(line, "dn") != "\"studio-b\"") {
    line = units.waitRegistration(kAddressB, 1s);
  }
  ASSERT_EQ("\"studio-b\"", recordField(line, "dn"));
  ASSERT_EQ("ok", units.directoryCommand("nat studio-b 2"));

  Terminal terminal(units.a, units.a.core().root().real("/tmp/tmux.sock"));
  ASSERT_TRUE(terminal.started());
  const std::string before = units.a.core().root().real("/tmp/stty.before");
  const std::string after = units.a.core().root().real("/tmp/stty.after");
  ASSERT_TRUE(terminal.type("stty -g > " + before + "; echo SAVED"));
  ASSERT_TRUE(terminal.shows("\nSAVED"));
  ASSERT_TRUE(terminal.type(programPath("shell")));
  ASSERT_TRUE(terminal.shows("Shell connected to server."));

  ASSERT_TRUE(terminal.type("ps"));
  // The hub's client list: the programs of the unit and this shell among them.
  EXPECT_TRUE(terminal.shows("Telephony")) << terminal.screen();
  EXPECT_TRUE(terminal.shows("Storage")) << terminal.screen();
  ASSERT_TRUE(terminal.type("eth"));
  EXPECT_TRUE(terminal.shows("Ethernet port 0 settings:")) << terminal.screen();

  ASSERT_TRUE(terminal.type("verbose on"));
  ASSERT_TRUE(terminal.type("c rvcp:studio-b@newsroom"));
  EXPECT_TRUE(terminal.shows("Call issued to rvcp:studio-b@newsroom")) << terminal.screen();
  ASSERT_TRUE(waitState(*units.driverA, kConnected, nullptr, 20s)) << terminal.screen();
  ASSERT_TRUE(waitState(*units.driverB, kConnected, nullptr, 20s));
  // With verbose on, the call engine's reports reach the console: the directory's data
  // of the unit called.
  EXPECT_TRUE(terminal.shows("studio-b@newsroom, ip=10.99.0.2")) << terminal.screen();

  ASSERT_TRUE(terminal.type("d"));
  EXPECT_TRUE(terminal.shows("Disconnect issued.")) << terminal.screen();
  EXPECT_TRUE(waitState(*units.driverA, kIdle, nullptr, 20s))
      << terminal.screen() << units.a.core().root().readFile("/var/log/core.out");
  EXPECT_TRUE(waitState(*units.driverB, kIdle, nullptr, 20s));

  ASSERT_TRUE(terminal.type("exit"));
  ASSERT_TRUE(terminal.type("stty -g > " + after + "; echo RESTORED"));
  ASSERT_TRUE(terminal.shows("\nRESTORED")) << terminal.screen();
  int status = -1;
  EXPECT_EQ(commandOutput({"cat", before}, &status), commandOutput({"cat", after}, &status));
}

}  // namespace
}  // namespace qntest::scenario
