// The built core and storage on a fresh unit root in a private network namespace:
// the start-up set, a change reaching dovuvez.conf, the settings surviving kill -9 and
// a restart, the final write on the hub's termination packet, and a missing hub.
#include <chrono>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::Program;
using qntest::readU32;
using qntest::u32;

using qntest::kShell;
const std::string kRootEntry = "root:$1$localrun$kOy93Rof0Ubmm7XqR4L8L1:20000:0:99999:7:::\n";

std::unique_ptr<Program> startStorage(CoreUnit& unit) {
  return std::make_unique<Program>(
      qntest::programPath("storage"),
      std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"},
      unit.root().real("/var/log/storage.out"));
}

// The value of one item of a message 15 (after its code); -1 when absent.
int64_t itemValue(const std::string& msg, uint32_t id, std::string* text = nullptr) {
  size_t at = 4;
  while (at + 8 <= msg.size()) {
    const uint32_t item = readU32(msg, at);
    const uint32_t letter = readU32(msg, at + 4);
    at += 8;
    if (letter == 's') {
      const size_t end = msg.find('\0', at);
      if (end == std::string::npos) return -1;
      if (item == id && text != nullptr) *text = msg.substr(at, end - at);
      if (item == id) return 0;
      at = end + 1;
    } else if (letter == 'b') {
      at += 4 + readU32(msg, at);
    } else {
      if (item == id) return readU32(msg, at);
      at += 4;
    }
  }
  return -1;
}

std::string allVariables(QNTudpClient& client) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(17);
  EXPECT_EQ(0, msg.send(0));
  for (int i = 0; i < 20; ++i) {
    const std::string reply = nextMessage(client, 1000);
    if (!reply.empty() && readU32(reply) == 15) return reply;
  }
  return "";
}

// Until dovuvez.conf holds value at offset, or the deadline passes.
::testing::AssertionResult recordHolds(CoreUnit& unit, size_t offset, uint32_t value,
                                       std::chrono::seconds deadline) {
  return qntest::waitUntil(
      "dovuvez.conf holding " + std::to_string(value) + " at " + std::to_string(offset),
      [&] {
        const std::string file = unit.root().readFile("/flash/conf/dovuvez.conf");
        return file.size() == 920 && readU32(file, offset) == value;
      },
      deadline, std::chrono::milliseconds(100));
}

TEST(StorageUnit, StartUpSetChangeAndRestartAfterKill) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  unit.root().writeFile("/etc/shadow", kRootEntry + "daemon:*:20000:0:99999:7:::\n");
  auto storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up.")) << unit.root().readFile("/var/log/storage.out");
  EXPECT_TRUE(unit.log().contains("Connected to server 127.0.0.1"));
  // The root login is locked; other entries stay as they were.
  const std::string shadow = unit.root().readFile("/etc/shadow");
  EXPECT_EQ(shadow.find(kRootEntry), std::string::npos);
  EXPECT_EQ(shadow.rfind("root:*:", 0), 0u) << shadow;
  EXPECT_NE(shadow.find("daemon:*:20000:0:99999:7:::\n"), std::string::npos);

  auto shell = unit.attach(kShell);
  std::string set = allVariables(*shell);
  ASSERT_FALSE(set.empty());
  std::string name;
  EXPECT_EQ(itemValue(set, 2, &name), 0);
  EXPECT_EQ(name, "ORVANE");
  EXPECT_EQ(itemValue(set, 24), 9150);
  EXPECT_EQ(itemValue(set, 84), 80);

  // A change from a client lands in the record 10 to 13 s later.
  QNTudpClient::TxMsg& change = shell->newMsg();
  change.putU32(15).putU32(24).putU32('u').putU32(9300).putU32(17).putU32('u').putU32(0);
  ASSERT_EQ(change.send(0), 0);
  EXPECT_TRUE(recordHolds(unit, 224, 9300, std::chrono::seconds(20)));
  EXPECT_EQ(readU32(unit.root().readFile("/flash/conf/dovuvez.conf"), 185), 0u);

  storage->signal(SIGKILL);
  storage->wait(std::chrono::seconds(5));
  shell.reset();
  unit.restartCore();
  storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up."));
  shell = unit.attach(kShell);
  set = allVariables(*shell);
  EXPECT_EQ(itemValue(set, 24), 9300);
  EXPECT_EQ(itemValue(set, 17), 0);

  // The hub's termination packet ends storage, which writes what is pending first.
  QNTudpClient::TxMsg& second = shell->newMsg();
  second.putU32(15).putU32(15).putU32('u').putU32(45);
  ASSERT_EQ(second.send(0), 0);
  // The hub forwards the update before it sends its termination packet.
  QNTudpClient::TxMsg& down = shell->newMsg();
  down.putU32(1);
  EXPECT_EQ(0, down.send(0));
  EXPECT_EQ(storage->wait(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(unit.log().waitFor("Got termination message"));
  EXPECT_EQ(readU32(unit.root().readFile("/flash/conf/dovuvez.conf"), 130), 45u);
}

TEST(StorageUnit, MissingHubEndsWithTheWarning) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  Program storage(qntest::programPath("storage"), {"-log", "conso"},
                  root.real("/var/log/storage.out"));
  EXPECT_EQ(storage.wait(std::chrono::seconds(10)), 1);
  const std::string out = root.readFile("/var/log/storage.out");
  EXPECT_NE(out.find("WARNING: Cannot connect to server 127.0.0.1, code "), std::string::npos)
      << out;
  EXPECT_NE(out.find("Exiting."), std::string::npos);
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf"), "");
}

}  // namespace
