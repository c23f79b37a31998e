// Day numbers of the unit's calendar: the Julian day number of a date and the date of a
// Julian day. Dates from 1582-10-15 on count in the Gregorian calendar, earlier ones in
// the Julian calendar, and there is no year 0 (the year before 1 is -1). Everything is
// computed in 64 bits so that any 32-bit field, and the parser's seven-digit numbers,
// give a defined result.
//
// Not for range checks: callers validate their parts (QNTti64parts::validate) or bound
// their input; out-of-range months and days simply count on.
#pragma once

#include <cstdint>

class QNTcalendar {
 public:
  static constexpr int64_t kJulianDay1601 = 2305814;      // 1601-01-01, day 0 of QNTti64
  static constexpr int64_t kJulianDay1970 = 2440588;      // the Unix epoch
  static constexpr int64_t kFirstGregorianDay = 2299161;  // 1582-10-15
  static constexpr int64_t kUsPerDay = 86400000000LL;

  struct Date {
    int64_t year;
    int64_t month;
    int64_t day;
  };

  // Julian day of a date, switching to the Gregorian rule on 1582-10-15.
  static int64_t julianDay(int64_t year, int64_t month, int64_t day);
  // Julian day of a date under the Gregorian rule for every year.
  static int64_t gregorianJulianDay(int64_t year, int64_t month, int64_t day);
  // The date of a Julian day (the inverse of julianDay), for every 64-bit day number.
  static Date fromJulianDay(int64_t julianDay);

  // The Gregorian leap-year rule, used for every year.
  static bool isLeapYear(int64_t year);
  // 28-31, or 0 for a month outside 1-12.
  static int daysInMonth(int64_t year, int64_t month);

  // Division and remainder rounding toward minus infinity (b > 0).
  static constexpr int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
  }
  // Never overflows, also for the ends of the 64-bit range.
  static constexpr int64_t floorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
  }

 private:
  // fromJulianDay for day numbers within +-2^40.
  static Date fromNearJulianDay(int64_t julianDay);
};
