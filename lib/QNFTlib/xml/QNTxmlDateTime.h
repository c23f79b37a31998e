// A date, a time or both as XML writes them ("2017-04-20", "13:05:09.5Z",
// "2017-04-20T13:05:09+01"), with its text form. The fields are taken as they are
// written: no ranges are checked and no zone is applied. Not thread-safe: text() uses
// one static buffer.
#pragma once

#include <cstdint>

class QNTxmlDateTime {
 public:
  enum : int32_t { kDate = 0, kTime = 1, kDateTime = 3 };
  static constexpr int kMaxZone = 4;

  // 1 when t is such a value, else 0. The fraction follows the seconds as "." and
  // digits; what remains after the seconds (and the fraction) is the zone, at most 4
  // characters. A date alone may be followed by anything, which is not read.
  int parse(const char* t);
  // The value as text in a static buffer of 40 bytes, overwritten by the next call.
  const char* text() const;

  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  double fraction = 0;
  int32_t kind = kDate;
  char zone[kMaxZone + 1] = {};

 private:
  void clear();
  bool parseOptional(const char* p);
};
