#include <gtest/gtest.h>

#include "QNFTlib/time/QNTcalendar.h"

namespace {

TEST(QNTcalendar, GregorianReformFollowsTheLastJulianDay) {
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
  EXPECT_EQ(QNTcalendar::gregorianJulianDay(2024, 5, 17), QNTcalendar::julianDay(2024, 5, 17));
}

TEST(QNTcalendar, NoYearZero) {
  const int64_t jd = QNTcalendar::julianDay(-1, 12, 31);
  EXPECT_EQ(QNTcalendar::julianDay(1, 1, 1), jd + 1);
  EXPECT_EQ(QNTcalendar::fromJulianDay(jd).year, -1);
  EXPECT_EQ(QNTcalendar::fromJulianDay(jd + 1).year, 1);
}

TEST(QNTcalendar, RoundTripOverAWideRange) {
  // From the Julian calendar of antiquity to far beyond 9999, every 997th day.
  for (int64_t jd = 1000000; jd < 110000000; jd += 997) {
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
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 0), 0);
  EXPECT_EQ(QNTcalendar::daysInMonth(2023, 13), 0);
}

TEST(QNTcalendar, FloorDivisionRoundsDown) {
  EXPECT_EQ(QNTcalendar::floorDiv(-1, 60), -1);
  EXPECT_EQ(QNTcalendar::floorMod(-1, 60), 59);
  EXPECT_EQ(QNTcalendar::floorDiv(-60, 60), -1);
  EXPECT_EQ(QNTcalendar::floorMod(-60, 60), 0);
  EXPECT_EQ(QNTcalendar::floorDiv(59, 60), 0);
}

}  // namespace
