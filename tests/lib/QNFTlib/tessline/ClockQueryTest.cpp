/*
 * Tests a clock reader that maps a device file of three words, a counter, a master address in
 * network byte order and an identity, and judges the clock by what changed between two samples.
 * The tests rewrite the mapped file and advance a hand-driven tick count, so the time between
 * polls is exact. The device has to exist at its full length before open(), and poll() compares
 * with the sample before it, so the order of set(), tick and poll() decides the result.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/tessline/QNTtlClockQuery.h"
#include "support/HandTicks.h"
#include "support/UnitRoot.h"

namespace {

using qntest::HandTicks;

// The driver's three words in a file under the unit root, changed while mapped.
class DeviceFile {
 public:
  explicit DeviceFile(const qntest::UnitRoot& root)
      : fd_(::open(root.real(QNTtlClockQuery::kDevicePath).c_str(), O_RDWR | O_CREAT | O_TRUNC,
                   0644)) {
    set(0, 0, 0);
  }
  ~DeviceFile() { ::close(fd_); }
  // Overwrites the words in place and leaves the file at 12 bytes, so a mapping made earlier shows
  // the new values.
  void set(uint32_t counter, uint32_t masterNetOrder, uint32_t identity) {
    const uint32_t words[3] = {counter, masterNetOrder, identity};
    EXPECT_EQ(pwrite(fd_, words, sizeof words, 0), 12);
  }

 private:
  int fd_;
};

TEST(ClockQuery, BeforeOpenThereIsNoClock) {
  QNTtlClockQuery query;
  EXPECT_EQ(query.poll(), 0);
  EXPECT_EQ(query.rate(), 0.0);
  EXPECT_EQ(query.newestMaster(), 0u);
  EXPECT_EQ(query.noteMaster(5), 1);  // the zero words name master 0
  EXPECT_EQ(query.newestMaster(), 0u);
}

TEST(ClockQuery, StateTexts) {
  EXPECT_STREQ(QNTtlClockQuery::stateText(-1), "Multiple clocks");
  EXPECT_STREQ(QNTtlClockQuery::stateText(0), "No clock");
  EXPECT_STREQ(QNTtlClockQuery::stateText(1), "Good clock");
  EXPECT_STREQ(QNTtlClockQuery::stateText(2), "Unknown");
  EXPECT_STREQ(QNTtlClockQuery::stateText(-2), "Unknown");
}

TEST(ClockQuery, MissingOrShortDeviceIsRefused) {
  qntest::UnitRoot root;
  QNTtlClockQuery query;
  EXPECT_EQ(query.open(), -1);
  root.writeFile(QNTtlClockQuery::kDevicePath, "short");
  EXPECT_EQ(query.open(), -2);
  EXPECT_EQ(query.poll(), 0);
}

TEST(ClockQuery, SamplesCounterRateAndIdentity) {
  qntest::UnitRoot root;
  HandTicks clock;
  DeviceFile device(root);
  device.set(0xFFFFF000u, htonl(0x0A000005), 7);
  QNTtlClockQuery query;
  ASSERT_EQ(query.open(), 0);
  EXPECT_EQ(query.open(), 0);
  // One second later the counter moved on by 48000, across its wrap.
  clock.now += 100;
  // The sum wraps in 32 bits to 43904, yet the unsigned difference to the sample before is still
  // 48000, over 100 ticks.
  device.set(0xFFFFF000u + 48000u, htonl(0x0A000005), 7);
  EXPECT_EQ(query.poll(), 1);
  EXPECT_DOUBLE_EQ(query.rate(), 48000.0);
  clock.now += 50;
  EXPECT_EQ(query.poll(), 0);
  EXPECT_DOUBLE_EQ(query.rate(), 0.0);
  // A changed identity gives -1 even with no time passed; the next poll compares 8 with 8 and
  // falls back to 0.
  device.set(1000, htonl(0x0A000005), 8);
  EXPECT_EQ(query.poll(), -1);
  EXPECT_EQ(query.poll(), 0);  // no time passed: rate 0, counter still
  EXPECT_EQ(query.rate(), 0.0);
}

TEST(ClockQuery, MastersInOrderOfFirstSighting) {
  qntest::UnitRoot root;
  DeviceFile device(root);
  QNTtlClockQuery query;
  device.set(1, htonl(0x0A000005), 1);
  ASSERT_EQ(query.open(), 0);
  EXPECT_EQ(query.noteMaster(11), 1);
  device.set(2, htonl(0xC0A80001), 1);
  EXPECT_EQ(query.noteMaster(22), 1);
  device.set(3, htonl(0x0A000005), 1);
  QNTvector2<QNTtlClockQuery::IPinfo> before = query.masters();
  // This address is already listed, so its value is replaced and no entry is added; the newest
  // master stays the one listed last.
  EXPECT_EQ(query.noteMaster(33), 0);
  EXPECT_EQ(query.newestMaster(), 0xC0A80001u);
  ASSERT_EQ(query.masters().count(), 2);
  EXPECT_EQ(query.masters().at(0)->address, 0x0A000005u);
  EXPECT_EQ(query.masters().at(0)->value, 33u);
  EXPECT_EQ(before.at(0)->value, 11u);  // a copy taken before keeps its value
}

}  // namespace
