// Derived facts about a time: its weekday, whether its year is a leap year, its day of
// the year and the time as floating-point seconds since 1601.
//
// Not the calendar parts themselves: those are QNTti64parts.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"

class QNTti64info {
 public:
  int32_t weekday = 0;    // 0 Monday ... 6 Sunday
  int32_t leap = 0;       // 1 when the year is a leap year (Gregorian rule)
  int32_t dayOfYear = 0;  // 0 for 1 January
  double seconds = 0;     // since 1601

  QNTti64info() = default;
  explicit QNTti64info(QNTti64 time);
};
