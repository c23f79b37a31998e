/*
 * Checks two text functions against fixed tables. The date and time formatter gets microsecond
 * counts, one a point in time counted from 1601 and one a duration, along with flags and a number
 * of decimals; the IPv4 formatter gets the address as a 32-bit number. The cases of a test share
 * one buffer, so each text is compared before the next call.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/hub/QNFipv4Text.h"
#include "QNFTlib/hub/formatUtcDateTime.h"

namespace {

// 2017-04-20 13:05:09.123456 UTC, computed independently: days from 1601 to 1970,
// then the Unix seconds of that moment.
constexpr int64_t kApril20 = (11644473600LL + 1492693509LL) * 1000000 + 123456;
// 25 hours, 1 minute and 1.5 seconds, 90061.5 s in all: no unit is zero, so a missing one shows.
constexpr int64_t kDuration = ((24 + 1) * 3600LL + 60 + 1) * 1000000 + 500000;

TEST(formatUtcDateTime, PointsInTime) {
  struct Case {
    uint32_t flags;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0x0B, 3, "2017-04-20 13:05:09.123"},
      {0x0B, 0, "2017-04-20 13:05:09"},
      {0x109, 0, "04/20/2017 01:05:09pm"},
      {0x189, 0, "4/20/2017 1:05:09pm"},
      {0x0A, 6, "20.04.2017 13:05:09.123456"},
      {0x43, 0, "17-04-20"},
      {0x04, 0, "13:05"},
      {0x0C, 0, "05:09"},
      {0x28, 0, "13 05 09"},
      {0x0B, 9, "2017-04-20 13:05:09.123456"},
  };
  char buffer[QNNutcText::kBufferSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.text, formatUtcDateTime(QNTti64(kApril20), buffer, c.flags, c.digits));
  }
}

TEST(formatUtcDateTime, Durations) {
  struct Case {
    uint32_t flags;
    int digits;
    const char* text;
  };
  // Without days the larger units are folded down: 0x12 prints 25 hours, and 0x11 prints 90061 /
  // 60 = 1501 minutes with 1 second left.
  const Case cases[] = {
      {0x13, 2, "1-01:01:01.50"}, {0x10, 0, "90061"},      {0x14, 0, "25:01"},
      {0x11, 0, "1501:01"},       {0x12, 0, "25:01:01"},   {0x15, 0, "1-01:01"},
      {0x00, 0, "1-01:01:01"},    {0x33, 0, "1-01 01 01"},
  };
  char buffer[QNNutcText::kBufferSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.text, formatUtcDateTime(QNTti64(kDuration), buffer, c.flags, c.digits));
  }
  EXPECT_STREQ("0-00:00:05", formatUtcDateTime(QNTti64(5000000), buffer, 0x13, 0));
  // Without a format a point in time prints as seconds since 1601.
  EXPECT_EQ(std::to_string(kApril20 / 1000000) + ".123",
            formatUtcDateTime(QNTti64(kApril20), buffer, 16, 3));
}

TEST(QNFipv4Text, DottedMostSignificantFirst) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0xC0A80001u, "192.168.0.1"}, {0u, "0.0.0.0"}, {0xFFFFFFFFu, "255.255.255.255"}};
  for (const auto& [address, text] : cases) EXPECT_STREQ(text, QNFipv4Text(&address));
}

}  // namespace
