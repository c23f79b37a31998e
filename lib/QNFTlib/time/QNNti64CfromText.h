// The parser of date-and-time texts typed by users and found in settings: a date as
// year-month-day, month/day/year, day.month.year or "May 17 2024", optionally followed
// by a time h:mm, h:mm:ss or h:mm:ss.ffffff with an optional am/pm marker. Months and
// days are not range-checked: month 13 or day 40 count on into the following month.
//
// Not for checking a date: validate the parts (QNTti64parts::validate) where that matters.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"
#include "QNFTlib/time/QNTti64conv.h"

namespace QNNti64conv {

class CfromText : public QNTti64conv {
 public:
  int64_t time = 0;
  int32_t error = 0;  // 0 parsed, else a QNNtimeCode::kText... code

  // Parses text (a null text is error kTextNoText); on failure time is 0.
  explicit CfromText(const char* text);

  // Parses again into this object; stores the result in error and returns it.
  int set(const char* text);
  // The date from dateText, the time from timeText (null or blank means midnight).
  // Returns the result without storing it in error.
  int set(const char* dateText, const char* timeText);

  QNTti64 value() const override { return QNTti64(time); }
};

}  // namespace QNNti64conv
