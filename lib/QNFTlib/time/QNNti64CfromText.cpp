#include "QNFTlib/time/QNNti64CfromText.h"

#include "QNFTlib/time/QNTcalendar.h"
#include "QNFTlib/time/QNTtimeCodes.h"
#include "QNFTlib/time/QNTtimeText.h"

using namespace QNNtimeCode;
using QNNtimeText::isDigit;
using QNNtimeText::readDigits;
using QNNtimeText::upper;

namespace QNNti64conv {

namespace {

constexpr int64_t kMaxNumber = 9999999;

struct Cursor {
  const char* p;
  void skipSpaces() {
    while (*p == ' ') ++p;
  }
};

bool endsItem(char c) { return c == 0 || c == ' ' || c == '\t'; }

int secondSeparatorError(char found) {
  if (found == '/') return kTextSlashMismatch;
  if (found == '.') return kTextDotMismatch;
  if (found == '-') return kTextDashMismatch;
  return kTextBadSecond;
}

// Reads the first item of a date: its number (or month) and the date's form, which is
// the separator that the second number must be followed by.
int readFirst(Cursor& c, int64_t& first, char& form) {
  if (isDigit(*c.p)) {
    const QNNtimeText::Digits n = readDigits(c.p, kMaxNumber);
    if (n.over(kMaxNumber)) return kTextBadFirst;
    c.p = n.end;
    const char term = upper(*c.p);
    if (term == ':') return kTextTimeFirst;
    if (term != '/' && term != '-' && term != '.') return kTextBadFirst;
    ++c.p;
    first = n.value;
    form = term;
    return 0;
  }
  const int month = QNNtimeText::monthAbbreviation(c.p);
  if (month == 0) return kTextBadFirst;
  c.p += 3;
  // The character after the month name is skipped, but never the end of the text.
  if (*c.p) ++c.p;
  first = month;
  form = ' ';
  return 0;
}

// Parses the date at c into its day count since 1601.
int parseDate(Cursor& c, int64_t& days) {
  c.skipSpaces();
  int64_t first = 0;
  char form = 0;
  if (const int rc = readFirst(c, first, form)) return rc;

  const QNNtimeText::Digits second = readDigits(c.p, kMaxNumber);
  if (second.over(kMaxNumber)) return kTextBadSecond;
  c.p = second.end;
  if (*c.p != form) return secondSeparatorError(*c.p);
  ++c.p;

  const QNNtimeText::Digits third = readDigits(c.p, kMaxNumber);
  c.p = third.end;
  const char term = third.over(kMaxNumber) ? '?' : upper(*c.p);
  if (!endsItem(term)) return kTextBadEnd;
  if (*c.p) ++c.p;

  int64_t year = third.value;
  int64_t month = first;
  int64_t day = second.value;
  if (form == '-') {
    year = first;
    month = second.value;
    day = third.value;
  } else if (form == '.') {
    day = first;
    month = second.value;
  }
  days = QNTcalendar::julianDay(year, month, day) - QNTcalendar::kJulianDay1601;
  return 0;
}

struct TimeOfDay {
  int64_t hours = 0;
  int64_t minutes = 0;
  int64_t seconds = 0;
  int64_t microseconds = 0;
};

// Microseconds from the fraction digits at c: fewer than six are scaled up, a seventh
// is dropped; more than seven make the terminator '?'.
char readFraction(Cursor& c, int64_t& microseconds) {
  int count = 0;
  microseconds = 0;
  while (isDigit(*c.p) && count < 8) {
    if (count < 6) microseconds = microseconds * 10 + (*c.p - '0');
    ++count;
    ++c.p;
  }
  for (int i = count; i < 6; ++i) microseconds *= 10;
  return count > 7 ? '?' : upper(*c.p);
}

// Reads one number of the time; the character that follows it, upper-cased, or '?' when
// the number is too large.
char readField(Cursor& c, int64_t& value) {
  const QNNtimeText::Digits n = readDigits(c.p, kMaxNumber);
  c.p = n.end;
  value = n.value;
  return n.over(kMaxNumber) ? '?' : upper(*c.p);
}

// The am/pm marker at c (its 'A' or 'P'): makes hours a 24-hour count.
int readMarker(Cursor& c, TimeOfDay& t, char& end) {
  if (t.hours < 1 || t.hours > 12) return kTextBadMarker;
  if (t.hours == 12) t.hours = 0;
  if (upper(*c.p) == 'P') t.hours += 12;
  ++c.p;
  if (upper(*c.p) == 'M') ++c.p;
  end = *c.p;
  return 0;
}

int readTimeOfDay(Cursor& c, TimeOfDay& t) {
  const QNNtimeText::Digits h = readDigits(c.p, kMaxNumber);
  if (h.over(kMaxNumber) || *h.end != ':') return kTextBadHours;
  t.hours = h.value;
  c.p = h.end + 1;

  char end = readField(c, t.minutes);
  if (end == ':') {
    ++c.p;
    end = readField(c, t.seconds);
    if (end == '.') {
      ++c.p;
      end = readFraction(c, t.microseconds);
    }
  }
  if (end == 'A' || end == 'P') {
    if (const int rc = readMarker(c, t, end)) return rc;
  }
  return endsItem(end) ? 0 : kTextBadTimeEnd;
}

// days·86400000000 + the time of day, unless it leaves the 64-bit range.
int combine(int64_t days, const TimeOfDay& t, int64_t& time) {
  int64_t sum = 0;
  const bool overflow = __builtin_mul_overflow(days, QNTcalendar::kUsPerDay, &sum) ||
                        __builtin_add_overflow(sum, t.hours * 3600000000LL, &sum) ||
                        __builtin_add_overflow(sum, t.minutes * 60000000, &sum) ||
                        __builtin_add_overflow(sum, t.seconds * 1000000, &sum) ||
                        __builtin_add_overflow(sum, t.microseconds, &sum);
  if (overflow) return kTextOutOfRange;
  time = sum;
  return 0;
}

// The time at c after a date of the given day count; the rest empty means midnight.
int parseTime(Cursor c, int64_t days, int64_t& time) {
  c.skipSpaces();
  TimeOfDay t;
  if (*c.p) {
    if (const int rc = readTimeOfDay(c, t)) return rc;
  }
  return combine(days, t, time);
}

int parse(const char* dateText, const char* timeText, int64_t& time) {
  time = 0;
  if (!dateText) return kTextNoText;
  Cursor c{dateText};
  int64_t days = 0;
  if (const int rc = parseDate(c, days)) return rc;
  if (timeText) c.p = timeText;
  int64_t result = 0;
  if (const int rc = parseTime(c, days, result)) return rc;
  time = result;
  return 0;
}

}  // namespace

CfromText::CfromText(const char* text) { set(text); }

int CfromText::set(const char* text) {
  error = parse(text, nullptr, time);
  return error;
}

int CfromText::set(const char* dateText, const char* timeText) {
  static constexpr char kMidnight[] = "";
  return parse(dateText, timeText ? timeText : kMidnight, time);
}

}  // namespace QNNti64conv
