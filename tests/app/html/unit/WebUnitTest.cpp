// The web process in a whole web unit (hub, storage, html) inside the test's private
// network: its start-up, the web server on HTTPPORT and its move, the software questions
// of a shell, bank changes and reboots, and a start without a hub.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/HeldPort.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSysvarUpdate = 15;
constexpr int32_t kHttpPort = 84;
constexpr uint32_t kMakeUpdate = 155, kSwInfo = 156, kReboot = 157;

// One signed variable item of a message 15.
std::string signedItem(int32_t id, int32_t value) {
  return u32(static_cast<uint32_t>(id)) + u32('l') + u32(static_cast<uint32_t>(value));
}

// The answer of a request to the web server, or "" when nothing listens.
std::string fetch(const std::string& url) {
  int status = 0;
  const std::string out =
      commandOutput({"curl", "-s", "-g", "--max-time", "5", url}, &status, {}, false);
  return status == 0 ? out : std::string();
}

// User and system time of a process in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

bool listensOn(int port) {
  const std::string out = commandOutput({"ss", "-H", "-ltn", "sport = :" + std::to_string(port)});
  return out.find("LISTEN") != std::string::npos;
}

TEST(WebUnit, StartsServesTheStatusPageMovesWithHttpPortAndAnswersTheShell) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  const std::string out = unit.htmlOut();
  const char* order[] = {"Connected to server 127.0.0.1", "Executing primary bank from [/dev/sda5]",
                         "Version numbers sent: (", "Started up.", "Web server started on port 80"};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = out.find(line, at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  EXPECT_NE(std::string::npos, out.find(CoreUnit::kVersion)) << out;
  // html asks for every variable once it is connected; the hub's reply brings HTTPPORT,
  // on which the web server starts.
  {
    const std::vector<std::string>& lines = unit.log().drain();
    auto after = [&](size_t from, const char* text) {
      for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
      return lines.size();
    };
    const size_t connected = after(0, "HTML-1: Connected to server");
    const size_t reply = after(connected, " variables returned in msg of size ");
    ASSERT_LT(reply, lines.size());
    EXPECT_LT(after(reply, "HTML-1: Web server started on port 80"), lines.size());
    EXPECT_EQ(lines.size(), after(0, "Premature variable request ignored!"));
  }
  EXPECT_NE(std::string::npos, fetch("http://127.0.0.1:80/").find(" - Status</title>"));

  UnitDriver& shell = unit.driver();
  ASSERT_TRUE(shell.attached());
  ASSERT_TRUE(shell.send(kSysvarUpdate, signedItem(kHttpPort, 8080)));
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Web server started on port 8080", 10s)) << unit.htmlOut();
  EXPECT_NE(std::string::npos, fetch("http://127.0.0.1:8080/status").find(" - Status</title>"));
  EXPECT_NE(std::string::npos, fetch("http://[::1]:8080/status").find(" - Status</title>"));
  EXPECT_EQ("", fetch("http://127.0.0.1:80/"));

  // A port the test holds: the hub corrects it back, html stays where it is.
  {
    HeldPort held(true, false, 8090);
    ASSERT_TRUE(held.held());
    ASSERT_TRUE(shell.send(kSysvarUpdate, signedItem(kHttpPort, 8090)));
    EXPECT_TRUE(unit.log().waitFor("HTTP port rejected to 8080", 10s));
    EXPECT_NE(std::string::npos, fetch("http://127.0.0.1:8080/status").find(" - Status</title>"));
    EXPECT_EQ(std::string::npos, unit.htmlOut().find("port 8090")) << unit.htmlOut();
  }

  ASSERT_TRUE(shell.send(kMakeUpdate, "", kHTML));
  EXPECT_EQ(std::string("Application update creation not supported!") + '\0',
            shell.waitFor(kMakeUpdate));
  ASSERT_TRUE(shell.send(kSwInfo, "", kHTML));
  const std::string info = shell.waitFor(kSwInfo);
  EXPECT_NE(std::string::npos, info.find("  Primary  : ")) << info;
  EXPECT_NE(std::string::npos, info.find("\n  Current  : ")) << info;

  // Bank 1 holds no software yet: refused, the boot files as they were.
  const std::string bootConfig = unit.root().readFile("/flash/boot/grub.conf");
  const std::string bankOne = std::string("\x01\0\0\0", 4) + std::string(1, '\0');
  ASSERT_TRUE(shell.send(kReboot, bankOne, kHTML));
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Bootmgr error: 'No software in that bank'", 10s))
      << unit.htmlOut();
  EXPECT_NE(std::string::npos, unit.htmlOut().find("Changed bank to secondary, res=-5848"));
  EXPECT_EQ(bootConfig, unit.root().readFile("/flash/boot/grub.conf"));

  // Bank 1 with software, without reboot: the boot configuration of partition 6 becomes
  // the active one.
  unit.root().writeFile("/flash/alt/version.txt",
                        "SoftwareUpdateArchive V1\nOrvane\nV2.0.0\n2026-01-01\npartition\n");
  unit.restart();
  UnitDriver& again = unit.driver();
  ASSERT_TRUE(again.attached());
  ASSERT_TRUE(again.send(kReboot, bankOne, kHTML));
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Reboot suppressed!!", 10s)) << unit.htmlOut();
  EXPECT_NE(std::string::npos, unit.htmlOut().find("Changed bank to secondary, res=0"));
  EXPECT_EQ(unit.root().readFile("/flash/boot/grub6.conf"),
            unit.root().readFile("/flash/boot/grub.conf"));

  // Without a body: no bank, the recorded reboot, the hub shuts down and html ends.
  ASSERT_TRUE(again.send(kReboot, "", kHTML));
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Reboot issued...", 10s)) << unit.htmlOut();
  EXPECT_EQ(0, unit.html()->wait(15s)) << unit.htmlOut();
  EXPECT_NE(std::string::npos, unit.htmlOut().find("Exiting."));
  bool recorded = false;
  for (const std::string& action : unit.root().actions())
    recorded = recorded || action.find("reboot") != std::string::npos;
  EXPECT_TRUE(recorded);
}

// The network page's form moves the server itself: html waits for the hub's verdict
// before it listens on the new port, so the hub still finds the port free and keeps it,
// and storage stores it.
TEST(WebUnit, TheNetworkFormMovesTheServerForGood) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  const std::string moved =
      commandOutput({"curl", "-s", "-g", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}",
                     "-u", "admin:", "http://127.0.0.1:80/network?HTTPPORT=8080"});
  EXPECT_EQ("303", moved);
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Web server started on port 8080", 10s)) << unit.htmlOut();
  EXPECT_TRUE(staysFalse(
      "the move undone",
      [&] {
        return unit.webPort() != 8080 ||
               fetch("http://127.0.0.1:8080/status").find(" - Status</title>") == std::string::npos;
      },
      1500ms, 250ms))
      << unit.htmlOut();
  EXPECT_EQ("", fetch("http://127.0.0.1:80/"));
  EXPECT_TRUE(listensOn(8080));
}

TEST(WebUnit, ABusyPortIsReportedAndTheUnitComesBackOnItsPort) {
  QN_IN_PRIVATE_NETWORK();
  {
    HeldPort held(true, false, 80);
    ASSERT_TRUE(held.held());
    WebUnit unit(true, false);
    EXPECT_TRUE(unit.log().waitFor("HTML-4: Webserver startup error -5697,port 80 (", 15s))
        << unit.htmlOut();
    EXPECT_FALSE(unit.htmlOut().find("port 1 ") != std::string::npos);
    // The notice reaches a front panel that attaches later, among the kept notices.
    auto ui = unit.attach(kUI);
    bool noticed = false;
    for (std::string message = nextMessage(*ui); !message.empty() && !noticed;
         message = nextMessage(*ui, 500)) {
      noticed =
          readU32(message) == 40 && message.find("Webserver startup error -5697,port 80 (") == 4;
    }
    EXPECT_TRUE(noticed);
    EXPECT_TRUE(unit.html()->running());
    // No web listener of html's (the one listener is the test's socket, which the
    // programs inherit), and no loop spinning on a dead socket.
    const std::string listeners = commandOutput({"ss", "-H", "-ltn", "sport = :80"});
    EXPECT_EQ(1, std::count(listeners.begin(), listeners.end(), '\n')) << listeners;
    const pid_t pid = unit.html()->pid();
    const long start = cpuTicks(pid);
    EXPECT_TRUE(staysFalse(
        "html busy", [&] { return cpuTicks(pid) - start > 30; }, 1500ms, 100ms));
  }
  WebUnit unit;
  EXPECT_EQ(80, unit.webPort());
  EXPECT_NE(std::string::npos, fetch("http://127.0.0.1:80/").find(" - Status</title>"));
  unit.restart();
  EXPECT_EQ(80, unit.webPort()) << unit.htmlOut();
  EXPECT_TRUE(listensOn(80));
}

TEST(WebUnit, AFactoryResetThroughStorageRebootsTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  constexpr uint32_t kFactoryDefaults = 154;
  ASSERT_TRUE(unit.driver().send(kFactoryDefaults, u32(0), kStorage));
  EXPECT_TRUE(unit.log().waitFor("HTML-1: Reboot issued...", 15s)) << unit.htmlOut();
  EXPECT_EQ(std::string::npos, unit.htmlOut().find("Changed bank to"));
  EXPECT_EQ(0, unit.html()->wait(15s)) << unit.htmlOut();
  EXPECT_NE(std::string::npos, unit.htmlOut().find("Exiting."));
}

TEST(WebUnit, WithoutAHubItWarnsAndRunsWithoutAWebServer) {
  QN_IN_PRIVATE_NETWORK();
  UnitRoot root;
  int status = -1;
  (void)commandOutput({"bash", QN_SOURCE_DIR "/scripts/prepare-web-root.sh", root.path()}, &status);
  ASSERT_EQ(0, status);
  Program html(programPath("html"), {"-log", "conso", "-core", "127.0.0.1"},
               root.real("/var/log/html.out"), root.real(WebUnit::kWebDir));
  ASSERT_TRUE(waitUntil(
      "html started",
      [&] { return root.readFile("/var/log/html.out").find("Started up.") != std::string::npos; },
      10s));
  const std::string out = root.readFile("/var/log/html.out");
  EXPECT_NE(std::string::npos, out.find("WARNING: Cannot connect to server 127.0.0.1")) << out;
  EXPECT_TRUE(html.running());
  EXPECT_FALSE(listensOn(80));
}

}  // namespace
}  // namespace qntest
