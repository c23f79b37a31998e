// The built core and storage on a fresh unit root in a private network namespace:
// the start-up set, a change reaching dovuvez.conf, the settings surviving kill -9 and
// a restart, the final write on the hub's termination packet, and a missing hub.
#include <chrono>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::Program;
using qntest::readU32;
using qntest::u32;

constexpr int kShell = 5;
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
  msg.send(0);
  for (int i = 0; i < 20; ++i) {
    const std::string reply = nextMessage(client, 1000);
    if (!reply.empty() && readU32(reply) == 15) return reply;
  }
  return "";
}

// Polls until dovuvez.conf holds value at offset, or the deadline passes.
bool recordHolds(CoreUnit& unit, size_t offset, uint32_t value, std::chrono::seconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    const std::string file = unit.root().readFile("/flash/conf/dovuvez.conf");
    if (file.size() == 920 && readU32(file, offset) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polling the file
  }
  return false;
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
  down.send(0);
  EXPECT_EQ(storage->wait(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(unit.log().waitFor("Got termination message"));
  EXPECT_EQ(readU32(unit.root().readFile("/flash/conf/dovuvez.conf"), 130), 45u);
}

TEST(StorageUnit, ShortRecordKeepsItsWholeFieldsAndTellsTheUser) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  // A version-37 record cut to 700 bytes, inside the WLAN key (681..745).
  const std::string made = unit.root().real("/tmp/full.conf");
  int status = -1;
  qntest::commandOutput(
      {"/usr/bin/python3", QN_SOURCE_DIR "/tests/app/storage/record_model.py", "make", made, "37",
       "DEVNAME=Studio", "PUSHPORT=9300", "HTTPPORT=8080", "MCASTTTL=4", "WIFIESSID=desk"},
      &status);
  ASSERT_EQ(status, 0);
  const std::string cut = unit.root().readFile("/tmp/full.conf").substr(0, 700);
  unit.root().writeFile("/flash/conf/dovuvez.conf", cut);
  auto storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up.")) << unit.root().readFile("/var/log/storage.out");
  EXPECT_TRUE(unit.log().contains(
      "dovuvez.conf is short: 700 of the 920 bytes of V37, factory values from byte 681 on, "
      "the file is kept as /flash/conf/dovuvez.conf.bad"));
  EXPECT_EQ(unit.root().readFile("/flash/conf/dovuvez.conf.bad"), cut);
  const std::string record = unit.root().readFile("/flash/conf/dovuvez.conf");
  ASSERT_EQ(record.size(), 920u);
  EXPECT_EQ(record.substr(0, 681), cut.substr(0, 681));

  // The user's panel learns of it as of any damaged record.
  auto panel = unit.attach(3);
  bool told = false;
  for (int i = 0; i < 30 && !told; ++i) {
    const std::string m = nextMessage(*panel, 1000);
    // The record's notice first; the network's follows (no interfaces file here).
    told = m.size() > 4 && readU32(m) == 40 &&
           std::string(m.c_str() + 4)
                   .rfind(
                       "Configuration error,\nplease contact support:\ndovuvez.conf is short,\n"
                       "defaults created.Can't read network config",
                       0) == 0;
  }
  EXPECT_TRUE(told);
  // Every process gets the kept fields and the factory values of the rest, none 0.
  const std::string set = allVariables(*panel);
  std::string text;
  EXPECT_EQ(itemValue(set, 2, &text), 0);
  EXPECT_EQ(text, "Studio");
  EXPECT_EQ(itemValue(set, 22, &text), 0);
  EXPECT_EQ(text, "desk");
  EXPECT_EQ(itemValue(set, 24), 9300);
  EXPECT_EQ(itemValue(set, 60), 4);
  EXPECT_EQ(itemValue(set, 84), 80);
  EXPECT_EQ(itemValue(set, 61), 96);
  EXPECT_EQ(itemValue(set, 76), 1);
  EXPECT_EQ(itemValue(set, 23, &text), 0);
  EXPECT_EQ(text, "");

  // The next start finds a whole record: no notice, no second copy.
  storage->signal(SIGKILL);
  storage->wait(std::chrono::seconds(5));
  panel.reset();
  unit.log().drain();
  unit.log().clear();
  unit.restartCore();
  storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up."));
  EXPECT_TRUE(unit.log().contains("/flash/conf/dovuvez.conf V37 read."));
  EXPECT_FALSE(unit.log().contains("is short"));
  EXPECT_EQ(::access(unit.root().real("/flash/conf/dovuvez.conf.bad1").c_str(), F_OK), -1);
}

TEST(StorageUnit, MissingHubEndsWithTheWarning) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  Program storage(qntest::programPath("storage"), {"-log", "conso"},
                  root.real("/var/log/storage.out"));
  EXPECT_EQ(storage.wait(std::chrono::seconds(10)), 0);
  const std::string out = root.readFile("/var/log/storage.out");
  EXPECT_NE(out.find("WARNING: Cannot connect to server 127.0.0.1, code "), std::string::npos)
      << out;
  EXPECT_NE(out.find("Exiting."), std::string::npos);
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf"), "");
}

}  // namespace
