// The texts of the web process that its pages share: dotted quads, durations and UTC
// dates, each against the C library's formatting of the same numbers over their edges.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTti64.h"
#include "html/vars/WebText.h"

namespace {

// The cases below are written in seconds and scaled by this factor, as both functions under test
// take microseconds.
constexpr int64_t kUsPerSecond = 1000000;

// Forwards the values to snprintf, which cuts a longer text off at 95 characters instead of
// overflowing the buffer. The format is not a literal here, so each argument has to fit its
// conversion: %lld needs a long long, %d an int.
std::string printed(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

TEST(WebText, DottedQuads) {
  // The numbers sit where a part gains a digit: 9 and 10, 99 and 100, and 255. The highest byte
  // comes first, so 0x09630A00 is 9.99.10.0.
  for (const uint32_t address : {0u, 1u, 9u, 10u, 99u, 100u, 255u, 0x0A000001u, 0x7F000001u,
                                 0xC0A80A64u, 0x64646464u, 0x09630A00u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(dottedQuad(address), printed("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                                           (address >> 8) & 0xFF, address & 0xFF));
  }
}

TEST(WebText, Durations) {
  // The edges of each field: 999999 us is still 0-00:00:00, a day less one microsecond is
  // 0-23:59:59, and nine days plus 3723 s are 9-01:02:03.
  for (const int64_t us : {INT64_MIN, int64_t{-5}, int64_t{0}, int64_t{999999}, int64_t{1000000},
                           int64_t{59} * kUsPerSecond, int64_t{3599} * kUsPerSecond,
                           int64_t{86399} * kUsPerSecond + 999999, int64_t{86400} * kUsPerSecond,
                           int64_t{9} * 86400 * kUsPerSecond + 3723 * kUsPerSecond,
                           int64_t{123456} * 86400 * kUsPerSecond, INT64_MAX}) {
    SCOPED_TRACE(us);
    // Negative durations count as zero, so INT64_MIN gives 0-00:00:00.
    const long long s = us > 0 ? us / kUsPerSecond : 0;
    EXPECT_EQ(durationText(us),
              printed("%lld-%02d:%02d:%02d", s / 86400, static_cast<int>(s / 3600 % 24),
                      static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)));
  }
}

// Every kind of date: the first and last second of years, leap days, years below 1000
// and beyond 9999 and values gmtime cannot give.
TEST(WebText, UtcDates) {
  const int64_t unix1970 = QNTti64::kUs1970;
  for (const int64_t since1970 :
       {int64_t{0}, int64_t{-1}, int64_t{951782400}, int64_t{1798761599}, int64_t{1798761600},
        int64_t{4102444799}, int64_t{-11644473600}, int64_t{-62135596800}, int64_t{253402300799},
        int64_t{253402300800}, int64_t{1000000000000}}) {
    SCOPED_TRACE(since1970);
    const time_t seconds = static_cast<time_t>(since1970);
    struct tm parts {};
    // When gmtime_r fails, the zeroed fields print as 1900-01-00 00:00:00, and dateTimeText must
    // give the same.
    if (gmtime_r(&seconds, &parts) == nullptr) parts = tm{};
    const std::string expected =
        printed("%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(parts.tm_year) + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    QNTti64 time;
    time.t = unix1970 + since1970 * kUsPerSecond;
    EXPECT_EQ(dateTimeText(time), expected);
    time.t += 999999;  // the fraction is cut off
    EXPECT_EQ(dateTimeText(time), expected);
  }
  QNTti64 earliest;
  earliest.t = INT64_MIN;
  QNTti64 latest;
  latest.t = INT64_MAX;
  for (const QNTti64& t : {earliest, latest}) {
    // C++ division rounds towards zero, so a negative count with a remainder needs one second
    // less: -1 us belongs to second -1, not to second 0.
    const int64_t since1601 = t.t / kUsPerSecond - (t.t % kUsPerSecond < 0 ? 1 : 0);
    const time_t seconds = static_cast<time_t>(since1601 - QNTti64::kUs1970 / kUsPerSecond);
    struct tm parts {};
    if (gmtime_r(&seconds, &parts) == nullptr) parts = tm{};
    EXPECT_EQ(
        dateTimeText(t),
        printed("%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(parts.tm_year) + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec));
  }
}

}  // namespace
