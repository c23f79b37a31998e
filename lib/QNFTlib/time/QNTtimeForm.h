// The flag-chosen text form of a 64-bit time or duration, shared by the hub's fixed
// formatter (formatUtcDateTime) and the older processes' string formatter (timeText):
// date order (1 month/day/year, 2 day.month.year, 3 year-month-day), time fields (4
// hour:minute, 8 with seconds and fraction, 12 minute:second), 16 a duration (bits 0 to
// 3 choose its form), 32 a blank for the time separator on odd seconds, 64 a two-digit
// year, 128 no zero-filling of the two-digit fields that allow it, 256 a twelve-hour
// clock. Every flags value whose bits 0 to 4 are all 0 is a duration too.
//
// Not a printer: the caller's sink decides how numbers and texts become characters. A
// negative duration prints as '-' and the form of its magnitude.
#pragma once

#include <cstdint>

class QNTtimeForm {
 public:
  static constexpr uint32_t kDuration = 16;

  // Where the characters go.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void text(const char* s) = 0;
    // The decimal value with at least minDigits digits, zero-filled (0: no minimum).
    virtual void number(int64_t value, int minDigits) = 0;
  };

  // The separators; a null one takes its default: date "/" for month/day/year, "." for
  // day.month.year, "-" for year-month-day and for durations; dateTime " "; time ":".
  // The fraction's '.' is left out when the time separator is empty.
  struct Separators {
    const char* date = nullptr;
    const char* dateTime = nullptr;
    const char* time = nullptr;
  };

  // t in microseconds (a point in time counts from 1601); fraction digits limited to 6.
  static void render(Sink& sink, int64_t t, uint32_t flags, int fractionDigits,
                     const Separators& separators);
};
