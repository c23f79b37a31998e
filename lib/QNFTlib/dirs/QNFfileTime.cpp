/*
 * Reads the system clock in seconds and converts local calendar dates to the same scale through
 * mktime.
 */
#include "QNFTlib/dirs/QNFfileTime.h"

#include <ctime>

int64_t QNFnow() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t QNFmakeTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = {};
  // tm counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}
