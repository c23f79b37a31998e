// The built core and storage in a private network namespace: messages 153, 177 and 14
// from another process as the store receives them through the hub.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTti64.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::readU32;

using qntest::kShell;
using qntest::kStorage;

// Until the unit file holds text, or the deadline passes.
::testing::AssertionResult fileHolds(CoreUnit& unit, const std::string& path,
                                     const std::string& text,
                                     std::chrono::seconds deadline = std::chrono::seconds(10)) {
  return qntest::waitUntil(
      path + " holding \"" + text + "\"",
      [&] { return unit.root().readFile(path).find(text) != std::string::npos; }, deadline);
}

std::string ntpServerOfHub(QNTudpClient& client) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(16).putU32(14);
  EXPECT_EQ(0, msg.send(0));
  for (int i = 0; i < 20; ++i) {
    const std::string reply = nextMessage(client, 500);
    if (reply.size() > 12 && readU32(reply) == 15 && readU32(reply, 4) == 14)
      return std::string(reply.c_str() + 12);
  }
  return "";
}

TEST(StorageTimeUnit, SetTimeDumpAndDefaultServerThroughTheHub) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  qntest::Program storage(qntest::programPath("storage"), {"-log", "conso", "-logudp", "127.0.0.1"},
                          unit.root().real("/var/log/storage.out"));
  ASSERT_TRUE(fileHolds(unit, "/var/log/storage.out", "Started up."));
  std::unique_ptr<QNTudpClient> shell = unit.attach(kShell);
  ASSERT_TRUE(shell);

  // 07:00 at the default zone of -300 minutes is 12:00 UTC.
  QNTudpClient::TxMsg& setTime = shell->newMsg();
  setTime.putU32(153).putU64(static_cast<uint64_t>(1'797'750'000'000'000 + QNTti64::kUs1970));
  EXPECT_EQ(0, setTime.send(kStorage));
  EXPECT_TRUE(fileHolds(unit, "/var/log/platform.log",
                        "settimeofday 1797768000.000000\n/sbin/hwclock --systohc --utc\n"));

  QNTudpClient::TxMsg& refused = shell->newMsg();
  refused.putU32(177).putString("/flash/conf/dump.txt");
  EXPECT_EQ(0, refused.send(kStorage));
  QNTudpClient::TxMsg& dump = shell->newMsg();
  dump.putU32(177).putString("/tmp/dump.txt");
  EXPECT_EQ(0, dump.send(kStorage));
  ASSERT_TRUE(fileHolds(unit, "/tmp/dump.txt", "Executed version    : ''\n"));
  const std::string text = unit.root().readFile("/tmp/dump.txt");
  EXPECT_EQ(text.rfind("---- System variable settings:\ndovuvez.conf version: 37\n", 0), 0u);
  EXPECT_EQ(unit.root().readFile("/flash/conf/dump.txt"), "");

  EXPECT_EQ(ntpServerOfHub(*shell), "");
  QNTudpClient::TxMsg& registered = shell->newMsg();
  registered.putU32(14);
  EXPECT_EQ(0, registered.send(kStorage));
  ASSERT_TRUE(fileHolds(unit, "/var/log/storage.out", "New default NTP server: pool.ntp.org"));
  EXPECT_EQ(ntpServerOfHub(*shell), "pool.ntp.org");
}

}  // namespace
