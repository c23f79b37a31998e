// The built core and storage in a private network namespace: messages 153, 177 and 14
// from another process as the store receives them through the hub.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTti64.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::readU32;

constexpr int kShell = 5;
constexpr int kStorage = 4;

// Polls until the unit file holds text, or the deadline passes.
bool fileHolds(CoreUnit& unit, const std::string& path, const std::string& text,
               std::chrono::seconds deadline = std::chrono::seconds(10)) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    if (unit.root().readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the file
  }
  return false;
}

std::string ntpServerOfHub(QNTudpClient& client) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(16).putU32(14);
  msg.send(0);
  for (int i = 0; i < 20; ++i) {
    const std::string reply = nextMessage(client, 500);
    if (reply.size() > 12 && readU32(reply) == 15 && readU32(reply, 4) == 14)
      return std::string(reply.c_str() + 12);
  }
  return "";
}

// 2026-12-20 07:00 as a local time in microseconds since 1601 (12:00 UTC at -300).
constexpr uint64_t kSevenOClock = 1'797'750'000'000'000 + QNTti64::kUs1970;

// Message 153 to storage.
void sendUserTime(QNTudpClient& client, uint64_t localTime) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(153).putU64(localTime);
  msg.send(kStorage);
}

// storage on the unit, started up, and a shell client attached to the hub.
bool startWithShell(CoreUnit& unit, std::unique_ptr<qntest::Program>& storage,
                    std::unique_ptr<QNTudpClient>& shell) {
  unit.root().writeFile("/etc/network/.keep", "");
  storage = std::make_unique<qntest::Program>(
      qntest::programPath("storage"),
      std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"},
      unit.root().real("/var/log/storage.out"));
  if (!fileHolds(unit, "/var/log/storage.out", "Started up.")) return false;
  shell = unit.attach(kShell);
  return shell != nullptr;
}

TEST(StorageTimeUnit, SetTimeDumpAndDefaultServerThroughTheHub) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  std::unique_ptr<qntest::Program> storage;
  std::unique_ptr<QNTudpClient> shell;
  ASSERT_TRUE(startWithShell(unit, storage, shell));

  // 07:00 at the default zone of -300 minutes is 12:00 UTC.
  sendUserTime(*shell, kSevenOClock);
  EXPECT_TRUE(fileHolds(unit, "/var/log/platform.log",
                        "settimeofday 1797768000.000000\n/sbin/hwclock --systohc --utc\n"));

  QNTudpClient::TxMsg& refused = shell->newMsg();
  refused.putU32(177).putString("/flash/conf/dump.txt");
  refused.send(kStorage);
  QNTudpClient::TxMsg& dump = shell->newMsg();
  dump.putU32(177).putString("/tmp/dump.txt");
  dump.send(kStorage);
  ASSERT_TRUE(fileHolds(unit, "/tmp/dump.txt", "Executed version    : ''\n"));
  const std::string text = unit.root().readFile("/tmp/dump.txt");
  EXPECT_EQ(text.rfind("---- System variable settings:\ndovuvez.conf version: 37\n", 0), 0u);
  EXPECT_EQ(unit.root().readFile("/flash/conf/dump.txt"), "");

  EXPECT_EQ(ntpServerOfHub(*shell), "");
  QNTudpClient::TxMsg& registered = shell->newMsg();
  registered.putU32(14);
  registered.send(kStorage);
  ASSERT_TRUE(fileHolds(unit, "/var/log/storage.out", "New default NTP server: pool.ntp.org"));
  EXPECT_EQ(ntpServerOfHub(*shell), "pool.ntp.org");
}

TEST(StorageTimeUnit, ZoneAndTimeOutsideTheClocksRangeAreRefused) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  std::unique_ptr<qntest::Program> storage;
  std::unique_ptr<QNTudpClient> shell;
  ASSERT_TRUE(startWithShell(unit, storage, shell));

  // Any admitted client can send both: the zone through the hub, the time to storage.
  QNTudpClient::TxMsg& zone = shell->newMsg();
  zone.putU32(15).putU32(1).putU32('l').putU32(0x7FFFFFFF);
  zone.send(0);
  ASSERT_TRUE(fileHolds(unit, "/var/log/storage.out",
                        "Timezone 2147483647 refused: outside -1440..1440 minutes"));
  for (uint64_t time : {uint64_t{1} << 63, ~uint64_t{0}, uint64_t{0}}) {
    sendUserTime(*shell, time);
    EXPECT_TRUE(fileHolds(unit, "/var/log/storage.out",
                          "User-specified time refused: " + std::to_string(time) +
                              " us since 1601 is outside the clock's range"));
  }
  // storage still runs, with the zone it had: 07:00 at -300 minutes is 12:00 UTC, and
  // this is the first time the clock is set.
  sendUserTime(*shell, kSevenOClock);
  ASSERT_TRUE(fileHolds(unit, "/var/log/platform.log", "/sbin/hwclock --systohc --utc\n"));
  const std::string actions = unit.root().readFile("/var/log/platform.log");
  EXPECT_EQ(actions.find("settimeofday"), actions.find("settimeofday 1797768000.000000\n"));
  EXPECT_EQ(actions.find("settimeofday", actions.find("settimeofday") + 1), std::string::npos);
  EXPECT_TRUE(storage->running());
}

}  // namespace
