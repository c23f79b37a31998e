/*
 * Checks the calendar arithmetic that turns dates into Julian day numbers and back, and the time
 * types built on it. Known fixed points come first, then round trips over wide ranges, then the
 * ends of the 64-bit range, where a date is checked for plausible fields or against one a whole
 * cycle away. The last test covers the floor division that keeps remainders non-negative before
 * the epoch.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTcalendar.h"
#include "QNFTlib/time/QNTpackedDate.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "QNFTlib/time/QNTtimeCodes.h"

namespace {

TEST(QNTcalendar, GregorianReformFollowsTheLastJulianDay) {
  // The day after 4 October 1582 is 15 October. The ten dates between are skipped, yet the day
  // numbers stay consecutive.
  EXPECT_EQ(QNTcalendar::julianDay(1582, 10, 4), 2299160);
  EXPECT_EQ(QNTcalendar::julianDay(1582, 10, 15), 2299161);
  const QNTcalendar::Date before = QNTcalendar::fromJulianDay(2299160);
  EXPECT_EQ(before.year, 1582);
  EXPECT_EQ(before.month, 10);
  EXPECT_EQ(before.day, 4);
  const QNTcalendar::Date after = QNTcalendar::fromJulianDay(2299161);
  EXPECT_EQ(after.day, 15);
}

TEST(QNTcalendar, FixedPointsOfTheEpochs) {
  EXPECT_EQ(QNTcalendar::julianDay(1601, 1, 1), QNTcalendar::kJulianDay1601);
  EXPECT_EQ(QNTcalendar::julianDay(1970, 1, 1), QNTcalendar::kJulianDay1970);
  EXPECT_EQ(QNTcalendar::gregorianJulianDay(1970, 1, 1), QNTcalendar::kJulianDay1970);
  // For dates after the reform the purely Gregorian function and the switching one must agree.
  EXPECT_EQ(QNTcalendar::gregorianJulianDay(2024, 5, 17), QNTcalendar::julianDay(2024, 5, 17));
}

TEST(QNTcalendar, NoYearZero) {
  // The year before 1 is -1, so 31 December of -1 and 1 January of 1 are neighbours.
  const int64_t jd = QNTcalendar::julianDay(-1, 12, 31);
  EXPECT_EQ(QNTcalendar::julianDay(1, 1, 1), jd + 1);
  EXPECT_EQ(QNTcalendar::fromJulianDay(jd).year, -1);
  EXPECT_EQ(QNTcalendar::fromJulianDay(jd + 1).year, 1);
}

TEST(QNTcalendar, RoundTripOverAWideRange) {
  // From the Julian calendar of antiquity to far beyond 9999, every 997th day.
  for (int64_t jd = 1000000; jd < 110000000; jd += 997) {
    // A step of 997 days shares no factor with months, years or leap cycles, so the samples drift
    // through all positions in them.
    const QNTcalendar::Date d = QNTcalendar::fromJulianDay(jd);
    ASSERT_EQ(QNTcalendar::julianDay(d.year, d.month, d.day), jd) << jd;
  }
}

TEST(QNTcalendar, SevenDigitYearsStayDefined) {
  const int64_t jd = QNTcalendar::julianDay(9999999, 12, 31);
  const QNTcalendar::Date d = QNTcalendar::fromJulianDay(jd);
  EXPECT_EQ(d.year, 9999999);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
}

TEST(QNTcalendar, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(QNTcalendar::isLeapYear(2000));
  EXPECT_FALSE(QNTcalendar::isLeapYear(1900));
  EXPECT_TRUE(QNTcalendar::isLeapYear(2024));
  EXPECT_FALSE(QNTcalendar::isLeapYear(2023));
  EXPECT_EQ(QNTcalendar::daysInMonth(2024, 2), 29);
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 2), 28);
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 4), 30);
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 12), 31);
  // A month outside 1-12 gives length 0 and not an error code.
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 0), 0);
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 13), 0);
}

constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

void expectWithin(int64_t value, int64_t low, int64_t high, const char* what) {
  EXPECT_TRUE(value >= low && value <= high) << what << " " << value;
}

// Every 64-bit day number has a date; the far ones follow from whole calendar cycles.
TEST(QNTcalendar, DatesOfFarDayNumbers) {
  // The list holds both ends of the 64-bit range and values around plus and minus 2^40, where the
  // direct computation ends.
  for (int64_t jd : {kMin64, kMin64 + 1, -(int64_t{1} << 40) - 1, int64_t{1} << 40,
                     (int64_t{1} << 40) + 1, kMax64 - 1, kMax64}) {
    SCOPED_TRACE(jd);
    const QNTcalendar::Date d = QNTcalendar::fromJulianDay(jd);
    expectWithin(d.month, 1, 12, "month");
    expectWithin(d.day, 1, 31, "day");
    EXPECT_NE(d.year, 0);
    // The year changes sign near day 1.7 million, not at day 0. The comparison holds here because
    // the listed days lie far beyond both.
    EXPECT_EQ(d.year > 0, jd > 0);
  }
  // Across the edge of the directly computed range the days still count on one by one.
  for (int64_t jd : {(int64_t{1} << 40) - 3, -(int64_t{1} << 40) - 3}) {
    // Seven days starting three before the edge put days on both sides of it.
    for (int64_t k = 0; k < 7; ++k) {
      const QNTcalendar::Date d = QNTcalendar::fromJulianDay(jd + k);
      ASSERT_EQ(QNTcalendar::julianDay(d.year, d.month, d.day), jd + k) << jd + k;
    }
  }
  const QNTcalendar::Date last = QNTcalendar::fromJulianDay(kMax64);
  // 400 Gregorian years have 400 * 365 + 97 = 146097 days, so going back that far changes only the
  // year, by 400.
  const QNTcalendar::Date cycleBefore = QNTcalendar::fromJulianDay(kMax64 - 146097);
  EXPECT_EQ(last.year - 400, cycleBefore.year);
  EXPECT_EQ(last.month, cycleBefore.month);
  EXPECT_EQ(last.day, cycleBefore.day);
}

// The ends of the 64-bit range give defined fields, never an overflow.
TEST(QNTcalendar, EndsOfTheRangeInTheTimeTypes) {
  for (int64_t t : {kMin64, kMin64 + 1, kMax64}) {
    SCOPED_TRACE(t);
    const QNTti64parts parts{QNTti64(t)};
    expectWithin(parts.month, 1, 12, "month");
    expectWithin(parts.day, 1, 31, "day");
    expectWithin(parts.hour, 0, 23, "hour");
    expectWithin(parts.microsecond, 0, 999999, "microsecond");
    // Negative times lie before 1601, and validate reports their year; the largest time passes.
    EXPECT_EQ(parts.validate(0), t < 0 ? QNNtimeCode::kPartsYear : 0);
  }
  const QNTti64parts first{QNTti64(kMin64)};
  // The time of day counts upwards from midnight even for negative times, so the fields must add
  // up to the floor remainder of a day.
  EXPECT_EQ(first.hour * 3600000000LL + first.minute * 60000000LL + first.second * 1000000LL +
                first.microsecond,
            QNTcalendar::floorMod(kMin64, QNTcalendar::kUsPerDay));

  for (int64_t jd : {kMax64, kMin64}) {
    SCOPED_TRACE(jd);
    QNTpackedDate d(2024, 5, 17, 8, 30);
    // Only the date is replaced. The year is not compared, since such a year does not fit the
    // packed word.
    d.setFromJulianDay(jd);
    expectWithin(d.month(), 1, 12, "month");
    expectWithin(d.day(), 1, 31, "day");
    EXPECT_EQ(d.hour(), 8);
    EXPECT_EQ(d.minute(), 30);
  }
}

TEST(QNTcalendar, FloorDivisionRoundsDown) {
  // The built-in operators round towards zero and would give 0 and -1 for -1 and 60; the floor
  // versions give -1 and 59.
  EXPECT_EQ(QNTcalendar::floorDiv(-1, 60), -1);
  EXPECT_EQ(QNTcalendar::floorMod(-1, 60), 59);
  EXPECT_EQ(QNTcalendar::floorDiv(-60, 60), -1);
  EXPECT_EQ(QNTcalendar::floorMod(-60, 60), 0);
  EXPECT_EQ(QNTcalendar::floorDiv(59, 60), 0);
  EXPECT_EQ(QNTcalendar::floorMod(kMin64, 60), 52);  // -2^63 = -153722867280912931 * 60 + 52
  EXPECT_EQ(QNTcalendar::floorMod(kMax64, 60), 7);
}

}  // namespace
