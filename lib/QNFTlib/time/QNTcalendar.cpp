#include "QNFTlib/time/QNTcalendar.h"

namespace {

// 30.6001 days per month step, as the classic day-number formulas count them.
int64_t monthDays(int64_t m) { return QNTcalendar::floorDiv(306001 * m, 10000); }

// The year and month shifted so that the year starts in March.
struct ShiftedMonth {
  int64_t year;
  int64_t month;
};

ShiftedMonth shiftToMarch(int64_t year, int64_t month) {
  if (month > 2) return {year, month + 1};
  return {year - 1, month + 13};
}

}  // namespace

int64_t QNTcalendar::julianDay(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year < 0 ? year + 1 : year;
  const ShiftedMonth s = shiftToMarch(y, month);
  int64_t jd = floorDiv(1461 * s.year, 4) + monthDays(s.month) + day + 1720995;
  if (day + 31 * (month + 12 * y) >= 588829) {
    const int64_t a = s.year / 100;
    jd += 2 - a + a / 4;
  }
  return jd;
}

int64_t QNTcalendar::gregorianJulianDay(int64_t year, int64_t month, int64_t day) {
  const ShiftedMonth s = shiftToMarch(year, month);
  return day + floorDiv(1461 * s.year, 4) + 1720995 + monthDays(s.month) - floorDiv(s.year, 100) +
         floorDiv(s.year, 400) + 2;
}

namespace {

// Day numbers whose date the classic formula computes without overflow.
constexpr int64_t kDirectRange = int64_t{1} << 40;
// Whole calendar cycles: 400 Gregorian years, 4 Julian years.
constexpr int64_t kGregorianCycleDays = 146097;
constexpr int64_t kJulianCycleDays = 1461;

}  // namespace

QNTcalendar::Date QNTcalendar::fromJulianDay(int64_t julianDay) {
  if (julianDay >= -kDirectRange && julianDay <= kDirectRange) return fromNearJulianDay(julianDay);
  // Far days are moved by whole cycles of their calendar into the range of the formula;
  // the cycles come back as years.
  int64_t cycles = 0;
  int64_t years = 0;
  Date date;
  if (julianDay >= kFirstGregorianDay) {
    cycles = (julianDay - kFirstGregorianDay) / kGregorianCycleDays;
    years = 400 * cycles;
    date = fromNearJulianDay(julianDay - cycles * kGregorianCycleDays);
  } else {
    cycles = floorDiv(julianDay, kJulianCycleDays);
    years = 4 * cycles;
    date = fromNearJulianDay(floorMod(julianDay, kJulianCycleDays));
  }
  // The near date is counted without a year 0; the cycles count on in astronomical years.
  const int64_t astronomical = date.year < 0 ? date.year + 1 : date.year;
  date.year = astronomical + years;
  if (date.year <= 0) date.year -= 1;
  return date;
}

QNTcalendar::Date QNTcalendar::fromNearJulianDay(int64_t julianDay) {
  int64_t j = julianDay;
  if (j >= kFirstGregorianDay) {
    const int64_t alpha = (4 * j - 7468865) / 146097;
    j += 1 + alpha - floorDiv(alpha, 4);
  }
  const int64_t b = j + 1524;
  const int64_t c = floorDiv(40 * b - 97599684, 14610) + 6680;
  const int64_t d = 365 * c + floorDiv(c, 4);
  const int64_t e = floorDiv(10000 * (b - d), 306001);
  Date date;
  date.day = b - d - monthDays(e);
  date.month = e - 1 >= 13 ? e - 13 : e - 1;
  date.year = date.month < 3 ? c - 4715 : c - 4716;
  if (date.year <= 0) date.year -= 1;
  return date;
}

bool QNTcalendar::isLeapYear(int64_t year) {
  if (year % 400 == 0) return true;
  if (year % 100 == 0) return false;
  return year % 4 == 0;
}

int QNTcalendar::daysInMonth(int64_t year, int64_t month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && isLeapYear(year)) return 29;
  return kLengths[month - 1];
}
