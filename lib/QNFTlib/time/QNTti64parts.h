// A time split into calendar parts (year, month 1-12, day 1-31, hour, minute, second,
// microsecond), with the check of such parts and their text forms. The inverse, parts to
// a time, is QNNti64conv::CfromParts.
//
// Not for times before 1601: their parts follow the same arithmetic (the Julian calendar
// and a time of day from midnight) but nothing in the unit relies on them.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"

class QNTti64parts {
 public:
  // The last year that a signed 64-bit microsecond count from 1601 reaches.
  static constexpr int kLastYear = 293878;
  // Size of the text that format writes, NUL included; a longer text is cut.
  static constexpr int kTextSize = 40;

  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t microsecond = 0;

  QNTti64parts() = default;
  explicit QNTti64parts(QNTti64 time);

  static bool isLeapYear(int year);
  // 28-31, or 0 for a month outside 1-12.
  static int daysInMonth(int year, int month);

  // 0, or the code of the first part out of range (QNNtimeCode::kParts...). The years
  // allowed are 1601 to maxYear; a maxYear outside that range means kLastYear.
  int validate(int maxYear) const;

  // Writes the text form chosen by flags (date order, time fields, two-digit year, no
  // leading zeros, 12-hour clock, blinking separators) into buffer, which holds
  // kTextSize bytes, and returns it. A dateSep of '?' stands for the order's default
  // separator; a separator of 0 writes none. A null buffer writes into a buffer of the
  // calling thread, which its next call overwrites.
  char* format(char* buffer, uint32_t flags, int fracDigits, char dateSep, char dateTimeSep,
               char timeSep) const;
};
