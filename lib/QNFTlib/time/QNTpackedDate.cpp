/*
 * Keeps a date and a time to the minute in one 32-bit value: from the top, year offset, month,
 * day, hour, minute and a flag bit. This order lets plain integer comparison sort values by time.
 * Setters and parsers check their input and then write through setField, while setRaw stores first
 * and validates afterwards. Day arithmetic goes through Julian day numbers and back, but steps of
 * hours or minutes stay within the stored date.
 */
#include "QNFTlib/time/QNTpackedDate.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "QNFTlib/time/QNTcalendar.h"
#include "QNFTlib/time/QNTdayName.h"
#include "QNFTlib/time/QNTtimeCodes.h"
#include "QNFTlib/time/QNTtimeText.h"

using namespace QNNtimeCode;

namespace {

// "M\xE4rz" is "März" in Windows-1252.
constexpr const char* kGermanMonths[12] = {"Januar",    "Februar", "M\xE4rz",  "April",
                                           "Mai",       "Juni",    "Juli",     "August",
                                           "September", "Oktober", "November", "Dezember"};

// Larger numbers than this are out of every range; the cap keeps long digit runs bounded.
constexpr int64_t kNumberCap = 99999;

int sign(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The year is stored as an 11-bit offset from kFirstYear, so a year outside this range would be
// masked into a different one.
bool inYearRange(int64_t year) {
  return year >= QNTpackedDate::kFirstYear && year <= QNTpackedDate::kLastYear;
}

QNTastr nameOf(const char* name, bool full) {
  QNTastr s;
  if (!name) return s;
  if (full) return QNTastr(name);
  // Three bytes are three letters here, because Windows-1252 holds the umlaut of the German March
  // in a single byte.
  s.appendText(name, 3);
  return s;
}

struct Cursor {
  const char* p;
  void skipSpaces() {
    while (*p == ' ') ++p;
  }
  // The number at p, or false when no digit is there.
  bool number(int& value) {
    const QNNtimeText::Digits d = QNNtimeText::readDigits(p, kNumberCap);
    p = d.end;
    value = static_cast<int>(d.value);
    return d.count > 0;
  }
};

}  // namespace

// Date parts out of range store nothing. A day up to 31 that the month lacks is stored, but
// without the time: 31 April 12:30 keeps only the date.
QNTpackedDate::QNTpackedDate(int year, int month, int day, int hour, int minute) {
  if (!inYearRange(year) || month < 1 || month > 12 || day < 1 || day > 31) return;
  storeDate(year, month, day);
  const bool timeValid = static_cast<unsigned>(hour) < 24 && static_cast<unsigned>(minute) < 60;
  if (day <= QNTcalendar::daysInMonth(year, month) && timeValid) storeTime(hour, minute);
}

// Replaces only the given bits. Masking v keeps an oversized or negative value out of the
// neighbouring fields, but changes it, so callers check ranges first.
void QNTpackedDate::setField(int shift, int bits, int64_t v) {
  const uint32_t mask = (1u << bits) - 1;
  value_ = (value_ & ~(mask << shift)) | ((static_cast<uint32_t>(v) & mask) << shift);
}

void QNTpackedDate::storeDate(int64_t year, int month, int day) {
  setField(21, 11, year - kFirstYear);
  setField(17, 4, month);
  setField(12, 5, day);
}

// The value is kept even when an error is returned. Zero is accepted here as the empty date,
// although validateDate reports it as kDateEmpty.
int QNTpackedDate::setRaw(uint32_t value) {
  value_ = value;
  if (value_ == 0) return 0;
  if (const int rc = validateDate()) return rc;
  return validateTime();
}

int QNTpackedDate::setDate(int year, int month, int day) {
  if (!inYearRange(year)) return kDateYear;
  if (month < 1 || month > 12) return kDateMonth;
  if (day < 1 || day > 31) return kDateDay;
  // Stored before the last check because daysInMonth() reads the stored year and month. 30
  // February therefore returns kDateDay but stays in the object.
  storeDate(year, month, day);
  if (value_ == 0) return kDateEmpty;
  if (day > daysInMonth()) return kDateDay;
  return 0;
}

int QNTpackedDate::setTime(int hour, int minute, int flag) {
  // Compared as unsigned numbers, so that a negative value cannot spill into other fields.
  if (static_cast<unsigned>(hour) > 23) return kDateHour;
  if (static_cast<unsigned>(minute) > 59) return kDateMinute;
  storeTime(hour, minute);
  setField(0, 1, flag & 1);
  return 0;
}

int QNTpackedDate::setTime(double hours) {
  // Written as a negated condition so that NaN, which fails both comparisons, is rejected too.
  if (!(hours >= 0 && hours < 24)) return kDateHour;
  // Parts of a minute are cut off, not rounded: 13.75 gives 825 minutes, stored as 13:45.
  const int minutes = static_cast<int>(hours * 60);
  storeTime(minutes / 60, minutes % 60);
  return 0;
}

// The day must lie within the stored years: nothing is checked here, and setField would cut the
// year offset to 11 bits.
void QNTpackedDate::setFromJulianDay(int64_t julianDay) {
  const QNTcalendar::Date d = QNTcalendar::fromJulianDay(julianDay);
  storeDate(d.year, static_cast<int>(d.month), static_cast<int>(d.day));
}

void QNTpackedDate::setFromUnix(int64_t seconds, int offsetMinutes) {
  // Floor division, so that times before 1970 still give minutes and hours from 0 up.
  const int64_t minutes = QNTcalendar::floorDiv(seconds, 60) + offsetMinutes;
  // With seconds -1 and no offset, minutes, hours and days all become -1, which is stored as
  // 1969-12-31 23:59.
  const int64_t hours = QNTcalendar::floorDiv(minutes, 60);
  setFromJulianDay(QNTcalendar::floorDiv(hours, 24) + QNTcalendar::kJulianDay1970);
  storeTime(static_cast<int>(QNTcalendar::floorMod(hours, 24)),
            static_cast<int>(QNTcalendar::floorMod(minutes, 60)));
  setField(0, 1, 0);
}

// Reads the stored time as UTC and does not take back an offset given to setFromUnix: 0 seconds
// with offset 60 is stored as 01:00 and returns 3600. Seconds within the minute are lost.
int64_t QNTpackedDate::toUnix() const {
  return (julianDay() - QNTcalendar::kJulianDay1970) * 86400 + int64_t{hour()} * 3600 +
         int64_t{minute()} * 60;
}

QNTpackedDate QNTpackedDate::now(bool dateOnly) {
  const time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  if (dateOnly) return QNTpackedDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return QNTpackedDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min);
}

bool QNTpackedDate::isDstNow() {
  const time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  // A negative tm_isdst means that the state is unknown; it counts as no daylight saving time.
  return local.tm_isdst > 0;
}

namespace {

struct DateFields {
  int year = 0;
  int month = 0;
  int day = 0;
};

// X s Y s Z with s one of '-', '.', '/', ended by the end of the text or a space.
int readNumericDate(Cursor& c, DateFields& f) {
  int x = 0;
  int y = 0;
  int z = 0;
  // The result needs no check, since parseDate comes here only when a digit is next.
  c.number(x);
  const char s = *c.p;
  if (s != '-' && s != '.' && s != '/') return kDateBadSeparator;
  ++c.p;
  if (!c.number(y)) return kDateNoNumber;
  if (*c.p != s) return kDateBadSeparator;
  ++c.p;
  if (!c.number(z)) return kDateNoNumber;
  if (*c.p != 0 && *c.p != ' ') return kDateBadSeparator;
  // The separator decides the order of the parts: 17.5.2024, 5/17/2024 and 2024-5-17 all give the
  // same day.
  if (s == '.') {
    f = {z, y, x};
  } else if (s == '/') {
    f = {z, x, y};
  } else {
    f = {x, y, z};
  }
  return 0;
}

// "May 17 2024": a month abbreviation, one character, the day, a space, the year.
int readNamedDate(Cursor& c, DateFields& f) {
  f.month = QNNtimeText::monthAbbreviation(c.p);
  if (f.month == 0) return kDateBadSeparator;
  c.p += 3;
  // The character after the month name is skipped, but never the end of the text.
  if (*c.p) ++c.p;
  // Accepts a day padded with a second space, as in "May  7 2024".
  if (*c.p == ' ') ++c.p;
  if (!c.number(f.day)) return kDateNoNumber;
  if (*c.p != ' ') return kDateBadSeparator;
  ++c.p;
  if (!c.number(f.year)) return kDateNoNumber;
  return 0;
}

}  // namespace

int QNTpackedDate::parseDate(const char* text) {
  Cursor c{text ? text : ""};
  c.skipSpaces();
  DateFields f;
  const int rc = QNNtimeText::isDigit(*c.p) ? readNumericDate(c, f) : readNamedDate(c, f);
  if (rc) return rc;
  if (const int set = setDate(f.year, f.month, f.day)) return set;
  // The offset just behind the date, leading spaces included, lets a caller go on with the time:
  // "17.5.2024 12:30" gives 9, and parseTime skips the space found there.
  return static_cast<int>(c.p - text);
}

int QNTpackedDate::parseTime(const char* text) {
  Cursor c{text ? text : ""};
  c.skipSpaces();
  // The flag is rewritten before the digits are read, so it changes even when parsing then fails;
  // hour and minute are stored only after every check has passed.
  setField(0, 1, 0);
  if (*c.p == '*') {
    setField(0, 1, 1);
    ++c.p;
  }
  int hours = 0;
  int minutes = 0;
  if (!c.number(hours)) return kDateNoNumber;
  if (*c.p != ':') return kDateBadSeparator;
  ++c.p;
  if (!c.number(minutes)) return kDateNoNumber;
  if (*c.p != 0 && *c.p != ' ' && *c.p != ':') return kDateBadSeparator;
  if (hours > 23) return kDateHour;
  if (minutes > 59) return kDateMinute;
  storeTime(hours, minutes);
  // Counts the character after the minutes too, even if it is the terminator: "12:30" gives 6.
  return static_cast<int>(c.p - text) + 1;
}

int QNTpackedDate::compare(const QNTpackedDate& other) const {
  // Widened to 64 bits because the difference of two 32-bit unsigned values would wrap instead of
  // going negative. The flag is the lowest bit, so at the same minute a flagged value sorts later.
  return sign(int64_t{value_} - int64_t{other.value_});
}

int QNTpackedDate::compareDate(const QNTpackedDate& other) const {
  // Dropping the low 12 bits removes hour, minute and flag.
  return sign(int64_t{value_ >> 12} - int64_t{other.value_ >> 12});
}

int QNTpackedDate::compareDayMonth(const QNTpackedDate& other) const {
  // The nine bits are month and day: 17 May is 5 * 32 + 17 = 177 and 1 June is 193, so the order
  // holds across months.
  return sign(int64_t{(value_ >> 12) & 0x1FF} - int64_t{(other.value_ >> 12) & 0x1FF});
}

bool QNTpackedDate::isLeapYear() const { return QNTcalendar::isLeapYear(year()); }

int QNTpackedDate::daysInMonth() const { return QNTcalendar::daysInMonth(year(), month()); }

int64_t QNTpackedDate::julianDay() const {
  // From 1582-10-15 on this agrees with fromJulianDay, which lets advance and retreat convert a
  // day number back to a date.
  return QNTcalendar::gregorianJulianDay(year(), month(), day());
}

int QNTpackedDate::dayOfYear() const {
  return static_cast<int>(julianDay() - QNTcalendar::gregorianJulianDay(year(), 1, 1) + 1);
}

int QNTpackedDate::weekday() const {
  // Julian day 0 was a Monday, matching the name tables: 1970-01-01 is 2440588, which leaves 3,
  // Thursday.
  return static_cast<int>(QNTcalendar::floorMod(julianDay(), 7));
}

int QNTpackedDate::validateDate() const {
  if (value_ == 0) return kDateEmpty;
  if (day() == 0) return kDateDay;
  // Must precede the day check: daysInMonth() is 0 for a bad month, which would be reported as
  // kDateDay. The four month bits can hold up to 15.
  if (month() < 1 || month() > 12) return kDateMonth;
  if (day() > daysInMonth()) return kDateDay;
  return 0;
}

int QNTpackedDate::validateTime() const {
  if (hour() > 23) return kDateHour;
  if (minute() > 59) return kDateMinute;
  return 0;
}

QNTastr QNTpackedDate::weekdayName(bool full) const {
  return nameOf(germanWeekdayNames[weekday()], full);
}

QNTastr QNTpackedDate::monthName(bool full) const {
  if (month() < 1 || month() > 12) return QNTastr();
  return nameOf(kGermanMonths[month() - 1], full);
}

QNTastr QNTpackedDate::format(uint32_t flags) const {
  char text[36] = {};
  int used = 0;
  auto put = [&](const char* s) {
    const int n = static_cast<int>(std::strlen(s));
    // A piece that does not fit is dropped whole, and the strict comparison keeps the last byte as
    // terminator.
    if (used + n < static_cast<int>(sizeof text)) {
      std::memcpy(text + used, s, static_cast<size_t>(n));
      used += n;
    }
  };
  auto putNumber = [&](const char* pattern, int v) {
    char digits[12];
    std::snprintf(digits, sizeof digits, pattern, v);
    put(digits);
  };
  const bool blankYear = (flags & kBlankYear1900) && field(21, 11) == 0;
  if (flags & kWeekday) put(weekdayName(flags & kFullWeekday).text());
  if (flags & kDate) {
    if (used) put(" ");
    if (flags & kIsoOrder) {
      if (flags & kWithYear) blankYear ? put("    ") : putNumber("%04d-", year());
      putNumber("%02d-", month());
      putNumber("%02d", day());
    } else {
      putNumber("%02d.", day());
      putNumber("%02d.", month());
      // Four spaces keep the width of the year, so columns stay aligned.
      if (flags & kWithYear) blankYear ? put("    ") : putNumber("%04d", year());
    }
  }
  if (flags & kTime) {
    if (used) put(" ");
    if (flags & kMarker) {
      put(flag() ? "*" : " ");
      putNumber("%02d:", hour());
      putNumber("%02d", minute());
    } else if (flag()) {
      // Without the marker, a flagged time is blanked out at the width of "hh:mm".
      put("     ");
    } else {
      putNumber("%02d:", hour());
      putNumber("%02d", minute());
    }
  }
  return QNTastr(text);
}

// Wraps within the day and leaves the date alone: 23 plus 1 gives 0, and 0 minus 1 gives 23.
void QNTpackedDate::stepHour(int delta) {
  setField(7, 5, QNTcalendar::floorMod(hour() + delta, 24));
}

namespace {

// The first day of the month that lies delta months from year/month.
QNTcalendar::Date firstOfMonth(int year, int month, int delta) {
  // Months are counted from year 0, so the year carries by itself: December 2024 plus 1 is 24300,
  // which is January 2025.
  const int64_t index = int64_t{year} * 12 + (month - 1) + delta;
  return {QNTcalendar::floorDiv(index, 12), QNTcalendar::floorMod(index, 12) + 1, 1};
}

}  // namespace

// Moves to the next boundary of the unit: kMonth goes to the first of the next month, kHour to the
// next full hour. Only kMonth and kDay can change the date.
void QNTpackedDate::advance(int unit) {
  QNTcalendar::Date next{};
  switch (unit) {
    case kMonth: next = firstOfMonth(year(), month(), 1); break;
    case kDay: next = QNTcalendar::fromJulianDay(julianDay() + 1); break;
    case kHour:
      setField(1, 6, 0);
      stepHour(1);
      return;
    case kTenMinutes:
      if (minute() >= 50) {
        setField(1, 6, 0);
        stepHour(1);
      } else {
        // Rounds up to the next full ten, a full ten itself included: 34 gives 40, and 30 gives
        // 40.
        setField(1, 6, (minute() / 10 + 1) * 10);
      }
      return;
    case kHourSameMinute: stepHour(1); return;
    default: return;
  }
  // The stored years end at 3947; a step beyond them leaves the date as it is.
  if (inYearRange(next.year))
    storeDate(static_cast<int>(next.year), static_cast<int>(next.month),
              static_cast<int>(next.day));
}

// Goes back to the start of the current unit, or to the previous one when already there: 17 May
// goes to 1 May, and 1 May to 1 April.
void QNTpackedDate::retreat(int unit) {
  QNTcalendar::Date previous{};
  switch (unit) {
    case kMonth: previous = firstOfMonth(year(), month(), day() == 1 ? -1 : 0); break;
    case kDay: previous = QNTcalendar::fromJulianDay(julianDay() - 1); break;
    case kHour:
      // The minute is tested before it is cleared: 12:40 becomes 12:00, and 12:00 becomes 11:00.
      if (minute() == 0) stepHour(-1);
      setField(1, 6, 0);
      return;
    case kTenMinutes:
      if (minute() == 0) {
        setField(1, 6, 50);
        stepHour(-1);
      } else {
        // Subtracting 1 first makes a full ten step back: 34 gives 30, and 30 gives 20.
        setField(1, 6, (minute() - 1) / 10 * 10);
      }
      return;
    case kHourSameMinute: stepHour(-1); return;
    default: return;
  }
  if (inYearRange(previous.year)) {
    storeDate(static_cast<int>(previous.year), static_cast<int>(previous.month),
              static_cast<int>(previous.day));
  }
}
