// The built core and storage with fast bursts of variable updates: every group change
// of a burst at 2000 a second is applied, with the live network files written a few
// times rather than once per update, and storage, the hub and flash end on the last
// value; updates that storage's socket dropped (storage stopped while they came) make
// it ask the hub for its store and end on the hub's values all the same.
#include <chrono>
#include <cstdlib>
#include <set>
#include <signal.h>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "StorageUnit.h"
#include "StoreFixture.h"

namespace {

using namespace std::chrono_literals;
using storetest::StorageUnit;
using storetest::textItem;
using storetest::unsignedItem;

constexpr uint32_t kGroup = 19;
constexpr size_t kGroupOffset = 99;
const std::string kApplied = "Wifi/WLAN DHCP name set to <ORVANE_burst";

std::string group(int i) { return "burst" + std::to_string(i); }

// The burst numbers storage logged as applied.
std::set<int> appliedNumbers(const std::string& out) {
  std::set<int> numbers;
  for (size_t at = out.find(kApplied); at != std::string::npos; at = out.find(kApplied, at + 1))
    numbers.insert(std::atoi(out.c_str() + at + kApplied.size()));
  return numbers;
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool flashGroupIs(StorageUnit& unit, const std::string& want) {
  return unit.until(
      [&] {
        const std::string record = unit.root().readFile("/flash/conf/dovuvez.conf");
        return record.size() == 920 && std::string(record.c_str() + kGroupOffset) == want;
      },
      20s);
}

TEST(UpdateBurstUnit, EveryGroupChangeOfAFastBurstIsApplied) {
  QN_IN_PRIVATE_NETWORK();
  StorageUnit unit;
  constexpr int kUpdates = 3000;
  constexpr int kPerSecond = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= kUpdates; ++i) {
    unit.update(textItem(kGroup, group(i)));
    // The sender's pace, not a wait for storage.
    std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * i / kPerSecond));
  }
  ASSERT_TRUE(unit.outHas(kApplied + std::to_string(kUpdates) + "_wifi>", 20s));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string out = unit.out();
  EXPECT_EQ(appliedNumbers(out).size(), static_cast<size_t>(kUpdates));
  EXPECT_EQ(out.find("asking the hub for its store"), std::string::npos);
  // The live files follow at most twice a second, not once per update.
  const size_t liveWrites = countOf(out, "IP/WPA settings updated");
  EXPECT_GE(liveWrites, 1u);
  EXPECT_LE(liveWrites, static_cast<size_t>(seconds * 2) + 2) << seconds << " s";

  EXPECT_EQ(unit.hubText(kGroup), group(kUpdates));
  EXPECT_EQ(unit.dumped("Group name"), group(kUpdates));
  EXPECT_TRUE(flashGroupIs(unit, group(kUpdates)));
}

TEST(UpdateBurstUnit, DroppedUpdatesMakeStorageAskTheHubForItsStore) {
  QN_IN_PRIVATE_NETWORK();
  StorageUnit unit;
  ASSERT_TRUE(unit.outHas("Receive buffer of the hub link: ", 5s));
  const std::string out = unit.out();
  const size_t at = out.find("Receive buffer of the hub link: ");
  const long buffer = std::atol(out.c_str() + at + 32);
  ASSERT_GT(buffer, 0);
  // Each queued datagram takes more than 400 bytes of the buffer (its data, the kernel's
  // buffer head and its bookkeeping): these overflow it, and storage stays stopped for a
  // short while only, well within the hub's supervision.
  const int updates = static_cast<int>(buffer / 400) + 500;

  ASSERT_TRUE(unit.storage().signal(SIGSTOP));
  for (int i = 1; i <= updates; ++i) {
    unit.update(textItem(kGroup, group(i)));
    // Paced by the hub, so that only storage's socket overflows.
    if (i % 200 == 0) {
      ASSERT_EQ(unit.hubText(kGroup), group(i));
    }
  }
  // The last change before storage wakes is certainly one of the dropped ones.
  unit.update(unsignedItem(15, 77));
  ASSERT_EQ(unit.hubNumber(15), 77);  // the hub has passed the change on
  ASSERT_TRUE(unit.storage().signal(SIGCONT));
  // Storage notices the gap at the next datagram from the hub (a message that changes
  // nothing: software version index 2).
  QNTudpClient::TxMsg& next = unit.shell().newMsg();
  next.putU32(115).putString("a").putString("b").putU32(2);
  ASSERT_EQ(0, next.send(StorageUnit::kStorage));
  ASSERT_TRUE(unit.outHas("messages from the hub, asking the hub for its store", 10s))
      << unit.out().substr(unit.out().size() > 2000 ? unit.out().size() - 2000 : 0);
  EXPECT_EQ(unit.dumped("Group name"), group(updates));
  EXPECT_EQ(unit.dumped("Screen timeout, secs"), "77");
  EXPECT_TRUE(flashGroupIs(unit, group(updates)));
}

}  // namespace
