/*
 * Checks the time and duration values, which are signed 64-bit counts of microseconds, with times
 * counted from 1601-01-01. Builder objects turn calendar parts, seconds or doubles into such a
 * count, and the parts, sec and info classes split a count up again. The tests compare against
 * fixed numbers or run a value through both directions. The zone test also reads the real clock,
 * so it checks bounds there and not exact values.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNNdt64conv.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTdayName.h"
#include "QNFTlib/time/QNTdt64parts.h"
#include "QNFTlib/time/QNTdt64sec.h"
#include "QNFTlib/time/QNTti64info.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "QNFTlib/time/QNTtimeCodes.h"
#include "QNFTlib/time/QNTzoneOffset.h"

namespace {

using QNNti64conv::CfromParts;

TEST(QNTti64, EpochsAndUnixSeconds) {
  EXPECT_EQ(QNTti64(CfromParts(1970, 1, 1)).t, 11644473600000000LL);
  EXPECT_EQ(QNTti64(CfromParts(1900, 1, 1)).t, 9435484800000000LL);
  EXPECT_EQ(QNTti64(QNNti64conv::Cfrom1970(0)).t, QNTti64::kUs1970);
  EXPECT_EQ(QNTti64(QNNti64conv::Cfrom1970(1, 5)).t, QNTti64::kUs1970 + 1000005);
  EXPECT_EQ(QNTti64(QNNti64conv::Cfrom1900(-1)).t, QNTti64::kUs1900 - 1000000);
  EXPECT_EQ(QNTti64(QNNti64conv::Cfrom64(42)).t, 42);

  // Half a second before 1970 splits toward zero, into 0 seconds and -500000 microseconds, not
  // into -1 and +500000.
  const QNTti64sec before = QNTti64(CfromParts(1969, 12, 31, 23, 59, 59, 500000)).to1970();
  EXPECT_EQ(before.seconds, 0);
  EXPECT_EQ(before.microseconds, -500000);
  const QNTti64sec after = QNTti64(CfromParts(2024, 5, 17, 8, 3, 9, 250000)).to1970();
  EXPECT_EQ(after.seconds, 1715932989);
  EXPECT_EQ(after.microseconds, 250000);
  EXPECT_EQ(QNTti64(CfromParts(1900, 1, 1, 0, 0, 1)).to1900().seconds, 1);
  EXPECT_DOUBLE_EQ(QNTti64(2500000).asSeconds(), 2.5);
}

TEST(QNTti64, ArithmeticWithDurations) {
  const QNTti64 a(1000);
  const QNTti64 b(400);
  EXPECT_EQ((a - b).d, 600);
  EXPECT_EQ(a.diff(b).d, 600);
  EXPECT_EQ((a + QNTdt64(5)).t, 1005);
  EXPECT_EQ((a - QNTdt64(5)).t, 995);
  QNTti64 c = a;
  // The compound operators and assignment take builder objects directly, without a named duration
  // or time in between.
  c += QNNdt64conv::CfromHMS(0, 0, 0, 1, 0);
  EXPECT_EQ(c.t, 1001000);
  c -= QNTdt64(1000000);
  EXPECT_EQ(c, a);
  c = QNNti64conv::Cfrom64(7);
  EXPECT_EQ(c.t, 7);
  EXPECT_LT(b, a);

  QNTdt64 d(10);
  // Adds 1000002 to 10; taking off 12 below leaves exactly 1000000, which the next checks build
  // on.
  d += QNNdt64conv::CfromSec(1, 2);
  EXPECT_EQ(d.d, 1000012);
  d -= QNTdt64(12);
  EXPECT_EQ((-d).d, -1000000);
  EXPECT_EQ((d + QNNdt64conv::CfromSec(0, 1)).d, 1000001);
  EXPECT_EQ((d - QNNdt64conv::CfromSec(0, 1)).d, 999999);
  d = QNNdt64conv::CfromSec(3);
  EXPECT_EQ(d.d, 3000000);
  EXPECT_DOUBLE_EQ(QNTdt64(-1500000).asSeconds(), -1.5);
  // Overflow wraps around instead of being undefined.
  EXPECT_EQ((QNTti64(INT64_MAX) + QNTdt64(1)).t, INT64_MIN);
  // The smallest value has no positive counterpart in 64 bits, so negating it gives the same value
  // back.
  EXPECT_EQ((-QNTdt64(INT64_MIN)).d, INT64_MIN);
}

TEST(QNNdt64conv, Builders) {
  // One day, two hours, three minutes and four seconds are 93784 seconds, with the 5 microseconds
  // added at the end.
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromHMS(1, 2, 3, 4, 5)).d, 93784000005LL);
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromHMS(0, 0, -90)).d, -5400000000LL);
  // Both arguments are the largest unsigned 32-bit number, so the result is right only if the
  // multiplication is done in 64 bits.
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromSec(4294967295u, 4294967295u)).d,
            4294967295LL * 1000000 + 4294967295LL);
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromDbl(1.5)).d, 1500000);
  // Fractions of a microsecond are cut toward zero, so -1.9 becomes -1. NaN gives 0, and values
  // too large for 64 bits stop at the nearest limit.
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromDbl(-0.0000019)).d, -1);
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromDbl(std::nan(""))).d, 0);
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromDbl(1e300)).d, INT64_MAX);
  EXPECT_EQ(QNTdt64(QNNdt64conv::CfromDbl(-std::numeric_limits<double>::infinity())).d, INT64_MIN);
}

// Minus 90 minutes splits into -1 hour and -30 minutes, so adding the fields up gives the duration
// again without a separate sign.
TEST(QNTdt64parts, EveryFieldCarriesTheSign) {
  const QNTdt64parts p(QNTdt64(-90 * 60000000LL));
  EXPECT_EQ(p.days, 0);
  EXPECT_EQ(p.hours, -1);
  EXPECT_EQ(p.minutes, -30);
  EXPECT_EQ(p.seconds, 0);
  EXPECT_EQ(p.microseconds, 0);
  const QNTdt64parts q(QNNdt64conv::CfromHMS(3, 4, 5, 6, 7));
  EXPECT_EQ(q.days, 3);
  EXPECT_EQ(q.hours, 4);
  EXPECT_EQ(q.minutes, 5);
  EXPECT_EQ(q.seconds, 6);
  EXPECT_EQ(q.microseconds, 7);
  // The smallest value cannot be made positive first, so it shows that the split works on negative
  // numbers directly.
  const QNTdt64parts least(QNTdt64(INT64_MIN));
  EXPECT_EQ(least.days, -106751991);
  EXPECT_EQ(least.microseconds, -775808);
}

TEST(QNTdt64sec, SignedSecondsAndRounding) {
  struct Case {
    int64_t us;
    int seconds;
    int microseconds;
    int rounded;
  };
  // Seconds are cut toward zero, while roundedSeconds goes to the nearest second with halves away
  // from zero: 1.5 gives 2 and -1.5 gives -2, but -0.499999 gives 0.
  const Case cases[] = {
      {1500000, 1, 500000, 2},     {1400000, 1, 400000, 1},  {-1200000, -1, -200000, -1},
      {-1500000, -1, -500000, -2}, {-499999, 0, -499999, 0}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    const QNTdt64sec s(QNTdt64(c.us));
    EXPECT_EQ(s.seconds, c.seconds);
    EXPECT_EQ(s.microseconds, c.microseconds);
    EXPECT_EQ(s.roundedSeconds(), c.rounded);
  }
}

// Rows with two bad fields fix the order of the checks: year, month, day from 1 to 31, hour,
// minute, second, microsecond, and last the day against the length of its month. That is why April
// 31 with a microsecond of -1 reports the microsecond. A maxYear of 0 allows years up to 293878.
TEST(QNTti64parts, ValidateInOrder) {
  using namespace QNNtimeCode;
  struct Case {
    QNTti64parts p;
    int maxYear;
    int code;
  };
  auto parts = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    QNTti64parts p;
    p.year = y, p.month = mo, p.day = d, p.hour = h, p.minute = mi, p.second = s,
    p.microsecond = us;
    return p;
  };
  const Case cases[] = {
      {parts(2024, 2, 29), 0, 0},
      {parts(2023, 2, 29), 0, kPartsDayOfMonth},
      {parts(1600, 1, 1), 0, kPartsYear},
      {parts(1601, 1, 1), 0, 0},
      {parts(293878, 12, 31), 0, 0},
      {parts(293879, 1, 1), 0, kPartsYear},
      {parts(2100, 1, 1), 2099, kPartsYear},
      {parts(2099, 1, 1), 2099, 0},
      {parts(2100, 1, 1), 1000, 0},  // a maximum outside the range means the last year
      {parts(2024, 0, 1), 0, kPartsMonth},
      {parts(2024, 13, 32), 0, kPartsMonth},
      {parts(2024, 1, 0), 0, kPartsDay},
      {parts(2024, 1, 32, 24), 0, kPartsDay},
      {parts(2024, 1, 1, 24), 0, kPartsHour},
      {parts(2024, 1, 1, -1), 0, kPartsHour},
      {parts(2024, 1, 1, 0, 60), 0, kPartsMinute},
      {parts(2024, 1, 1, 0, 0, 60), 0, kPartsSecond},
      {parts(2024, 1, 1, 0, 0, 0, 1000000), 0, kPartsMicrosecond},
      {parts(2024, 1, 1, 0, 0, 0, -1), 0, kPartsMicrosecond},
      {parts(2024, 4, 31, 0, 0, 0, -1), 0, kPartsMicrosecond},
      {parts(2024, 4, 31), 0, kPartsDayOfMonth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.p.year << "-" << c.p.month << "-" << c.p.day << " max " << c.maxYear);
    EXPECT_EQ(c.p.validate(c.maxYear), c.code);
  }
  EXPECT_TRUE(QNTti64parts::isLeapYear(2000));
  EXPECT_EQ(QNTti64parts::daysInMonth(2023, 2), 28);
}

TEST(QNTti64parts, GregorianReformAndBackToTime) {
  const QNTti64 reform(CfromParts(1582, 10, 15));
  // One microsecond before October 15 is still October 4, because the dates from the 5th to the
  // 14th were skipped in the reform.
  const QNTti64parts before(reform - QNTdt64(1));
  EXPECT_EQ(before.year, 1582);
  EXPECT_EQ(before.month, 10);
  EXPECT_EQ(before.day, 4);
  EXPECT_EQ(before.hour, 23);
  EXPECT_EQ(before.microsecond, 999999);
  const QNTti64parts p(QNTti64(CfromParts(2024, 5, 17, 8, 3, 9, 250000)));
  EXPECT_EQ(QNTti64(CfromParts(p)).t, QNTti64(CfromParts(2024, 5, 17, 8, 3, 9, 250000)).t);
  const QNTti64parts last(QNTti64(INT64_MAX));
  // The largest count falls in the last year that validate accepts, so its parts pass with the
  // default maximum.
  EXPECT_EQ(last.year, 293878);
  EXPECT_EQ(last.validate(0), 0);
}

TEST(QNTti64info, WeekdayLeapAndDayOfYear) {
  const QNTti64info first(QNTti64(0));
  EXPECT_EQ(first.weekday, 0);  // 1601-01-01 was a Monday
  EXPECT_EQ(first.dayOfYear, 0);
  EXPECT_EQ(first.leap, 0);
  const QNTti64info friday(QNTti64(CfromParts(2024, 5, 17, 8, 3, 9, 250000)));
  EXPECT_EQ(friday.weekday, 4);
  EXPECT_EQ(friday.leap, 1);
  // Days count from 0: January to April of a leap year have 121 days, and 16 more lead to May 17.
  // December 31 of a leap year is therefore 365.
  EXPECT_EQ(friday.dayOfYear, 137);
  EXPECT_DOUBLE_EQ(friday.seconds, QNTti64(CfromParts(2024, 5, 17, 8, 3, 9, 250000)).t / 1e6);
  EXPECT_EQ(QNTti64info(QNTti64(CfromParts(2024, 12, 31))).dayOfYear, 365);
  // 1900 is divisible by 100 but not by 400, so it is no leap year.
  EXPECT_EQ(QNTti64info(QNTti64(CfromParts(1900, 3, 1))).leap, 0);
}

TEST(QNTzoneOffset, ShiftsAndReduction) {
  // Both arguments are minutes and are added together, so local time is two hours ahead of UTC
  // here.
  const QNTzoneOffset cet(60, 60);
  const QNTti64 utc(CfromParts(2024, 5, 17, 8));
  EXPECT_EQ(cet.utcToLocal(utc).t, QNTti64(CfromParts(2024, 5, 17, 10)).t);
  EXPECT_EQ(cet.localToUtc(cet.utcToLocal(utc)), utc);
  // Offsets of a day or more are reduced by whole days of 1440 minutes: 1500 becomes 60 and 1441
  // becomes 1. A negative offset within a day, such as -300, is kept.
  EXPECT_EQ(QNTzoneOffset(1500, 1441).zone, 60);
  EXPECT_EQ(QNTzoneOffset(1500, 1441).dst, 1);
  const QNTzoneOffset west(-300, 0);
  EXPECT_EQ(west.zone, -300);
  EXPECT_EQ(west.utcToLocal(utc).t, QNTti64(CfromParts(2024, 5, 17, 3)).t);

  // The clock is read before and after nowIn, so the local time must lie between the two readings
  // once the two hours are added.
  const QNTti64 before = QNTti64::now();
  const QNTti64 local = cet.nowIn();
  const QNTti64 after = QNTti64::now();
  EXPECT_GE(local.t, before.t + 7200000000LL);
  EXPECT_LE(local.t, after.t + 7200000000LL);
  int64_t offset = 0;
  // The call gets offset by reference, so the expected value is worked out afterwards from
  // whatever it holds then.
  const QNTti64 ticked = cet.fromTickIn(1000, offset);
  EXPECT_EQ(ticked.t, 1000 + offset + 7200000000LL);
}

// A maxLen of zero or less, or one longer than the name, gives the whole name. A null table or an
// index outside 0 to 6 gives an empty text, so a bad weekday number never reads beyond the table.
TEST(QNTdayName, CopiesAndCuts) {
  struct Case {
    const char* const* table;
    int index;
    int maxLen;
    const char* expected;
  };
  const Case cases[] = {
      {germanWeekdayNames, 4, 3, "Fre"},         {englishWeekdayNames, 2, 0, "Wednesday"},
      {germanWeekdayNames, 3, 20, "Donnerstag"}, {englishWeekdayNames, 0, 1, "M"},
      {germanWeekdayNames, 6, -5, "Sonntag"},    {germanWeekdayNames, 7, 3, ""},
      {englishWeekdayNames, -1, 3, ""},          {nullptr, 1, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(QNTdayName(c.table, c.index, c.maxLen).text, c.expected);
  }
}

}  // namespace
