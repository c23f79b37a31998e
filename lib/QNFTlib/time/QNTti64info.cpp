/*
 * Derives weekday, leap year and day of year from one floored count of days since 1601.
 */
#include "QNFTlib/time/QNTti64info.h"

#include "QNFTlib/time/QNTcalendar.h"

QNTti64info::QNTti64info(QNTti64 time) {
  const int64_t days = QNTcalendar::floorDiv(time.t, QNTcalendar::kUsPerDay);
  // Day 0, 1601-01-01, was a Monday, so no offset is needed.
  weekday = static_cast<int32_t>(QNTcalendar::floorMod(days, 7));
  const int64_t julianDay = days + QNTcalendar::kJulianDay1601;
  const int64_t year = QNTcalendar::fromJulianDay(julianDay).year;
  leap = QNTcalendar::isLeapYear(year) ? 1 : 0;
  dayOfYear = static_cast<int32_t>(julianDay - QNTcalendar::julianDay(year, 1, 1));
  seconds = time.asSeconds();
}
