// The built core's timing against silent clients and its shutdown, whether a client asks
// for it or the unit is stopped from outside by a signal.
#include <chrono>
#include <functional>
#include <signal.h>
#include <string>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::RemoteShell;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLocalHost = 0x7F000001;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The first keep-alive the client gets is its first unanswered one; the pass 10 s later
// meets the limit only within the timer's jitter, so the client goes at the pass after.
TEST(CoreSupervision, ASilentClientIsDroppedAtTheThirdPassAfterItsFirstUnansweredKeepAlive) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  RemoteShell silent(kLocalHost);
  ASSERT_TRUE(silent.connect());
  ASSERT_TRUE(silent.waitPacket(QNTudpcommHeader::kKeepAlive, 7000));
  const Clock::time_point firstKeepAlive = Clock::now();
  ASSERT_TRUE(unit.log().waitFor("Core-1: Client Shell died!", std::chrono::seconds(25)));
  const double died = secondsSince(firstKeepAlive);
  EXPECT_GT(died, 14.0);
  EXPECT_LT(died, 17.0);
}

// Right after a five-second pass a client that stays attached holds the hub up for the
// grace of 3 s after the request, not until a later pass; every request sends the
// server-closed packet first and ends with the hub's own last lines.
TEST(CoreSupervision, ShutdownEndsThreeSecondsAfterTheRequestWhateverItsOrigin) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    const char* name;
    std::function<void(CoreUnit&, RemoteShell&)> request;
    const char* logLine;
  };
  const Case cases[] = {
      {"message 1", [](CoreUnit&, RemoteShell& shell) { shell.sendData(qntest::u32(1)); },
       "Server received shutdown request from client type 5"},
      {"SIGTERM", [](CoreUnit& unit, RemoteShell&) { ASSERT_TRUE(unit.program().signal(SIGTERM)); },
       "Server received shutdown request from signal SIGTERM"},
      {"SIGINT", [](CoreUnit& unit, RemoteShell&) { ASSERT_TRUE(unit.program().signal(SIGINT)); },
       "Server received shutdown request from signal SIGINT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreUnit unit;
    RemoteShell staying(kLocalHost);
    ASSERT_TRUE(staying.connect());
    ASSERT_TRUE(staying.waitPacket(QNTudpcommHeader::kKeepAlive, 7000));
    const Clock::time_point requested = Clock::now();
    c.request(unit, staying);
    EXPECT_TRUE(staying.waitPacket(QNTudpcommHeader::kServerClosed, 2000));
    EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
    const double ended = secondsSince(requested);
    EXPECT_GT(ended, 2.8);
    EXPECT_LT(ended, 4.2);
    EXPECT_TRUE(unit.log().waitFor(c.logLine));
    EXPECT_TRUE(unit.log().waitFor("Server terminated."));
    EXPECT_TRUE(unit.log().waitFor("Exiting."));
  }
}

// Keeps the clients answering keep-alives while waiting for a log line; every data
// message they receive is kept, per client.
bool pumpUntil(CoreUnit& unit, std::vector<QNTudpClient*> clients,
               std::vector<std::vector<std::string>>& received, const std::string& logLine,
               std::chrono::seconds deadline) {
  received.resize(clients.size());
  const Clock::time_point limit = Clock::now() + deadline;
  while (Clock::now() < limit) {
    for (size_t i = 0; i < clients.size(); ++i) {
      const std::string msg = qntest::nextMessage(*clients[i], 20);
      if (!msg.empty()) received[i].push_back(msg);
    }
    if (unit.log().waitFor(logLine, std::chrono::milliseconds(30))) return true;
  }
  return false;
}

size_t countActions(const std::vector<std::string>& actions, const std::string& line) {
  size_t n = 0;
  for (const std::string& a : actions) n += a == line ? 1 : 0;
  return n;
}

bool holdsMessage(const std::vector<std::string>& received, const std::string& head) {
  for (const std::string& m : received)
    if (m.compare(0, head.size(), head) == 0) return true;
  return false;
}

constexpr uint32_t kUIType = 3;
constexpr int kHTMLType = 7;

// An essential client that stops answering: the fatal line, the notice to the others,
// and 30 s after its death {157} to html, after which the watchdog is no longer fed
// and is left armed at the exit.
TEST(CoreSupervision, AnEssentialDeathAsksHtmlForTheRebootThirtySecondsLater) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto html = unit.attach(kHTMLType);
  RemoteShell ui(kLocalHost, kUIType);
  ASSERT_TRUE(ui.connect());
  std::vector<std::vector<std::string>> received;
  ASSERT_TRUE(pumpUntil(unit, {html.get()}, received, "Core-1: Fatal: Client UI died!",
                        std::chrono::seconds(25)));
  const Clock::time_point died = Clock::now();
  ASSERT_TRUE(pumpUntil(unit, {html.get()}, received,
                        "Core-4: Missing processes: Reboot request sent to HTML",
                        std::chrono::seconds(45)));
  const double delay = secondsSince(died);
  EXPECT_GT(delay, 29.0);
  EXPECT_LT(delay, 37.0);
  const std::string notice =
      qntest::u32(40) + "Internal error detected:\nUI malfunction\nReboot in 30 seconds!!";
  EXPECT_TRUE(holdsMessage(received[0], notice + std::string(1, '\0') + qntest::u32(0)));
  // The request is the last thing html heard.
  pumpUntil(unit, {html.get()}, received, "never logged", std::chrono::seconds(1));
  EXPECT_TRUE(holdsMessage(received[0], qntest::u32(157)));
  // On a board with the CGOS watchdog no trigger follows the request.
  const size_t fedBefore = countActions(unit.root().actions(), "watchdog trigger");
  pumpUntil(unit, {html.get()}, received, "never logged", std::chrono::seconds(11));
  EXPECT_EQ(fedBefore, countActions(unit.root().actions(), "watchdog trigger"));
  qntest::send(*html, 0, qntest::u32(1));
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  EXPECT_EQ(0u, countActions(unit.root().actions(), "watchdog disable"));
  // A dump after an essential death writes the crash names.
  EXPECT_TRUE(unit.log().waitFor(
      "Special-dump-to-compressed-file-remote-command: /flash/conf/loggercrash.txt"));
}

// Without html the hub cannot hand the reboot on: it writes the crash dump itself and
// shuts down, leaving the watchdog armed.
TEST(CoreSupervision, AnEssentialDeathWithoutHtmlEndsInTheCrashDump) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/flash/conf/dovuvez.conf", "record");
  RemoteShell ui(kLocalHost, kUIType);
  ASSERT_TRUE(ui.connect());
  ASSERT_TRUE(unit.log().waitFor("Core-1: Fatal: Client UI died!", std::chrono::seconds(25)));
  ASSERT_TRUE(unit.log().waitFor("Core-4: Cannot trigger reboot: HTML not found - died?",
                                 std::chrono::seconds(40)));
  EXPECT_TRUE(unit.log().waitFor(
      "Special-dump-to-compressed-file-remote-command: /flash/conf/loggercrash.txt"));
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  const std::vector<std::string> actions = unit.root().actions();
  EXPECT_EQ(1u, countActions(actions, "dmesg -s 96000"));
  EXPECT_EQ(0u, countActions(actions, "watchdog disable"));
  EXPECT_EQ("record", unit.root().readFile("/flash/conf/dovuvezCrash.conf"));
}

// A "registered" report that is not repeated within 30 s counts as lost.
TEST(CoreSupervision, ASilentSipProcessLosesItsRegistration) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto html = unit.attach(kHTMLType);
  auto telephony = unit.attach(6);
  std::vector<std::vector<std::string>> received;
  pumpUntil(unit, {html.get(), telephony.get()}, received, "never logged", std::chrono::seconds(1));
  qntest::send(*telephony, 0, qntest::u32(165) + qntest::u32(200));
  const Clock::time_point reported = Clock::now();
  ASSERT_TRUE(pumpUntil(unit, {html.get(), telephony.get()}, received,
                        "Core-1: SIP registration lost", std::chrono::seconds(40)));
  const double silence = secondsSince(reported);
  EXPECT_GT(silence, 29.5);
  EXPECT_LT(silence, 36.0);
  pumpUntil(unit, {html.get(), telephony.get()}, received, "never logged", std::chrono::seconds(1));
  const std::string lost = qntest::u32(165) + qntest::u32(503);
  EXPECT_TRUE(holdsMessage(received[0], lost));
  EXPECT_TRUE(holdsMessage(received[1], lost));

  // A loss the SIP process reports itself clears the watch.
  qntest::send(*telephony, 0, qntest::u32(165) + qntest::u32(200));
  qntest::send(*telephony, 0, qntest::u32(165) + qntest::u32(503));
  unit.log().clear();
  EXPECT_FALSE(pumpUntil(unit, {html.get(), telephony.get()}, received, "SIP registration lost",
                         std::chrono::seconds(37)));
}

// The boot log leaves the flash once, 10 s after the start.
TEST(CoreSupervision, TheBootLogMovesOffTheFlashOnce) {
  QN_IN_PRIVATE_NETWORK();
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "with the file" : "without the file");
    qntest::UnitRoot* root = nullptr;
    CoreUnit unit;
    root = &unit.root();
    if (present) root->writeFile("/flash/conf/bootlog.txt", "booted");
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(20);
    while (present && root->readFile("/tmp/bootlog.txt").empty() && Clock::now() < limit)
      unit.log().waitFor("never logged", std::chrono::milliseconds(100));
    if (!present) unit.log().waitFor("never logged", std::chrono::seconds(16));
    EXPECT_EQ(present ? "booted" : "", root->readFile("/tmp/bootlog.txt"));
    EXPECT_EQ("", root->readFile("/flash/conf/bootlog.txt"));
    EXPECT_EQ("", root->readFile("/flash/conf/bootlog.txt.tmpren"));
    // Not tried again: a boot log that appears later stays.
    root->writeFile("/flash/conf/bootlog.txt", "later");
    unit.log().waitFor("never logged", std::chrono::seconds(6));
    EXPECT_EQ("later", root->readFile("/flash/conf/bootlog.txt"));
  }
}

}  // namespace
