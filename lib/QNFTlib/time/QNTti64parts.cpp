/*
 * Splits a 1601-based time into calendar parts, checks such parts, and prints them into a buffer
 * of fixed size. Splitting takes whole days to the Julian day conversion and divides the remainder
 * down to microseconds. Printing writes the date, the separator and the time one after another,
 * passing along the length used so far, so a text that is too long is cut instead of overrunning.
 */
#include "QNFTlib/time/QNTti64parts.h"

#include <cstdio>

#include "QNFTlib/time/QNTcalendar.h"
#include "QNFTlib/time/QNTtimeCodes.h"
#include "QNFTlib/time/QNTtimeText.h"

namespace {

constexpr uint32_t kOrderMask = 0x3;
constexpr uint32_t kTimeMask = 0xC;
constexpr uint32_t kTimeHM = 4;
constexpr uint32_t kTimeMS = 12;
constexpr uint32_t kBlink = 0x20;
constexpr uint32_t kTwoDigitYear = 0x40;
constexpr uint32_t kNoLeadingZeros = 0x80;
constexpr uint32_t kTwelveHour = 0x100;

// Appends printf output at out[used], never beyond size; returns the new length.
template <typename... Args>
int appendf(char* out, int used, int size, const char* pattern, Args... args) {
  // With room left for the NUL alone, nothing more is written.
  if (used >= size - 1) return used;
  const int n = std::snprintf(out + used, static_cast<size_t>(size - used), pattern, args...);
  if (n < 0) return used;
  // snprintf returns the length it wanted, not what it wrote. A cut text therefore counts as size
  // - 1, which makes later calls stop at the check above.
  return used + n < size ? used + n : size - 1;
}

int appendDate(char* out, int size, const QNTti64parts& p, uint32_t flags, char dateSep) {
  // Indexed by the order bits; entry 0 is unused because the caller skips the date when they are
  // 0.
  static constexpr char kDefaultSep[4] = {0, '/', '.', '-'};
  const uint32_t order = flags & kOrderMask;
  const int w = (flags & kNoLeadingZeros) ? 0 : 2;
  const bool shortYear = flags & kTwoDigitYear;
  const int year = shortYear ? p.year % 100 : p.year;
  const int yw = shortYear ? 2 : 4;
  const QNNtimeText::Sep sep(dateSep == '?' ? kDefaultSep[order] : dateSep);
  const char* s = sep.text;
  if (order == 1)
    return appendf(out, 0, size, "%0*d%s%0*d%s%0*d", w, p.month, s, w, p.day, s, yw, year);
  if (order == 2)
    return appendf(out, 0, size, "%0*d%s%0*d%s%0*d", w, p.day, s, w, p.month, s, yw, year);
  return appendf(out, 0, size, "%0*d%s%0*d%s%0*d", yw, year, s, w, p.month, s, w, p.day);
}

}  // namespace

QNTti64parts::QNTti64parts(QNTti64 time) {
  const int64_t days = QNTcalendar::floorDiv(time.t, QNTcalendar::kUsPerDay);
  // Floor division and floor remainder belong together: one microsecond before 1601 is day -1 with
  // remainder 86399999999, so the time of day stays non-negative.
  int64_t rem = QNTcalendar::floorMod(time.t, QNTcalendar::kUsPerDay);
  const QNTcalendar::Date date = QNTcalendar::fromJulianDay(days + QNTcalendar::kJulianDay1601);
  year = static_cast<int32_t>(date.year);
  month = static_cast<int32_t>(date.month);
  day = static_cast<int32_t>(date.day);
  hour = static_cast<int32_t>(rem / 3600000000LL);
  rem %= 3600000000LL;
  minute = static_cast<int32_t>(rem / 60000000);
  rem %= 60000000;
  second = static_cast<int32_t>(rem / 1000000);
  microsecond = static_cast<int32_t>(rem % 1000000);
}

bool QNTti64parts::isLeapYear(int year) { return QNTcalendar::isLeapYear(year); }

int QNTti64parts::daysInMonth(int year, int month) { return QNTcalendar::daysInMonth(year, month); }

int QNTti64parts::validate(int maxYear) const {
  using namespace QNNtimeCode;
  if (maxYear < 1601 || maxYear > kLastYear) maxYear = kLastYear;
  if (year < 1601 || year > maxYear) return kPartsYear;
  if (month < 1 || month > 12) return kPartsMonth;
  if (day < 1 || day > 31) return kPartsDay;
  // The cast turns a negative value into a huge one, so one comparison rejects both ends of the
  // range.
  if (static_cast<uint32_t>(hour) > 23) return kPartsHour;
  if (static_cast<uint32_t>(minute) > 59) return kPartsMinute;
  if (static_cast<uint32_t>(second) > 59) return kPartsSecond;
  if (static_cast<uint32_t>(microsecond) > 999999) return kPartsMicrosecond;
  // Tested last, after the month is known to be valid: 31 April at hour 24 reports the hour, not
  // the day.
  if (day > daysInMonth(year, month)) return kPartsDayOfMonth;
  return 0;
}

char* QNTti64parts::format(char* buffer, uint32_t flags, int fracDigits, char dateSep,
                           char dateTimeSep, char timeSep) const {
  char* out = QNNtimeText::bufferOrOwn(buffer);
  const int size = kTextSize;
  out[0] = 0;
  int used = 0;
  const bool hasDate = (flags & kOrderMask) != 0;
  if (hasDate) used = appendDate(out, size, *this, flags, dateSep);
  const uint32_t timeForm = flags & kTimeMask;
  if (timeForm == 0) return out;
  if (hasDate) used = appendf(out, used, size, "%s", QNNtimeText::Sep(dateTimeSep).text);

  // A blank replaces the separator on odd seconds, which keeps the text length steady. A separator
  // of 0 has no width to keep and stays empty.
  const bool blinkOff = (flags & kBlink) && timeSep != 0 && (second & 1);
  const QNNtimeText::Sep sep(blinkOff ? ' ' : timeSep);
  const char* fracSep = blinkOff ? " " : ".";
  const int w = (flags & kNoLeadingZeros) ? 0 : 2;
  const bool twelve = flags & kTwelveHour;
  const bool afternoon = hour >= 12;
  int h = hour;
  // Hour 0 becomes 12 am, 12 stays 12 pm and 13 becomes 1 pm; the suffix comes from the unchanged
  // hour.
  if (twelve && !afternoon && h == 0) h = 12;
  if (twelve && afternoon && h > 12) h -= 12;

  if (timeForm == kTimeHM) {
    used = appendf(out, used, size, "%0*d%s%0*d", w, h, sep.text, w, minute);
  } else if (timeForm == kTimeMS) {
    used = appendf(out, used, size, "%0*d%s%0*d", w, minute, sep.text, w, second);
  } else {
    used = appendf(out, used, size, "%0*d%s%0*d%s%0*d", w, h, sep.text, w, minute, sep.text, w,
                   second);
    used += QNNtimeText::appendFraction(out + used, size - used, fracSep, microsecond, fracDigits);
  }
  if (twelve) appendf(out, used, size, "%s", afternoon ? "pm" : "am");
  return out;
}
