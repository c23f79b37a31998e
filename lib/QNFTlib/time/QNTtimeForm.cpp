/*
 * Turns a microsecond count into text pieces for the caller's sink, as a point in time or as a
 * duration. Points are first split by QNTti64parts and then written as date, separator and time;
 * durations are divided directly, with the sign written first. The renderer keeps the separator
 * pointers without copying the texts, which is enough because it lives for one call.
 */
#include "QNFTlib/time/QNTtimeForm.h"

#include "QNFTlib/time/QNTti64parts.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;
constexpr uint32_t kBlink = 32;
constexpr uint32_t kYear2 = 64;
constexpr uint32_t kNoZero = 128;
constexpr uint32_t k12h = 256;

class Renderer {
 public:
  // A null date separator stays null here, since its default depends on the date order or on the
  // duration form.
  Renderer(QNTtimeForm::Sink& sink, uint32_t flags, int digits, const QNTtimeForm::Separators& s)
      : sink_(sink),
        flags_(flags),
        digits_(digits > 6 ? 6 : digits),
        dateTime_(s.dateTime ? s.dateTime : " "),
        time_(s.time ? s.time : ":"),
        date_(s.date) {}

  void point(int64_t t) {
    const QNTti64parts p{QNTti64(t)};
    const bool hasDate = (flags_ & 3) != 0;
    if (hasDate) date(p);
    if ((flags_ & 12) == 0) return;
    if (hasDate) sink_.text(dateTime_);
    timeOfDay(p);
  }

  void duration(int64_t t) {
    if (t < 0) {
      sink_.text("-");
      t = t == INT64_MIN ? INT64_MAX : -t;  // the most negative count has no magnitude
    }
    // Remainder within the day, for forms that lead with days. Forms that lead with hours do not
    // wrap: 25 hours print as 25:00:00 under 0x12 and as 1-01:00:00 in the default form.
    const int64_t hours = (t % kDay) / kHour;
    const int64_t minutes = (t % kHour) / kMinute;
    const int64_t seconds = (t % kMinute) / kSecond;
    const char* sep = separator(seconds);
    const char* daySep = date_ != nullptr ? date_ : "-";
    // The duration bit is part of the choice, so flags 16 and 0 differ: 90 seconds print as 90 and
    // as 0-00:01:30.
    switch (flags_ & 0x1F) {
      case 0x10: sink_.number(t / kSecond, 0); break;
      case 0x11: lead(t / kMinute, sep), field(seconds); break;
      case 0x12: lead(t / kHour, sep), field(minutes), sink_.text(sep), field(seconds); break;
      case 0x14: lead(t / kHour, sep), field(minutes); break;
      case 0x15: lead(t / kDay, daySep), field(hours), sink_.text(sep), field(minutes); break;
      default:
        lead(t / kDay, daySep), field(hours), sink_.text(sep), field(minutes), sink_.text(sep),
            field(seconds);
        break;
    }
    fraction(t % kSecond);
  }

 private:
  bool noZero() const { return (flags_ & kNoZero) != 0; }
  void field(int64_t v) { sink_.number(v, noZero() ? 0 : 2); }
  // For minutes and seconds behind another time field, which keep their zero even without
  // zero-filling: 9:05, not 9:5.
  void fixed2(int64_t v) { sink_.number(v, 2); }
  void lead(int64_t v, const char* sep) {
    sink_.number(v, 0);
    sink_.text(sep);
  }
  const char* separator(int64_t second) const {
    return (flags_ & kBlink) != 0 && *time_ != 0 && (second & 1) != 0 ? " " : time_;
  }
  void fraction(int64_t microseconds) {
    if (digits_ <= 0) return;
    int64_t divisor = 1;
    // Digits beyond those wanted are dropped, not rounded: 5999 microseconds with 3 digits use
    // divisor 1000 and print as 005.
    for (int i = digits_; i < 6; ++i) divisor *= 10;
    if (*time_ != 0) sink_.text(".");
    sink_.number(microseconds / divisor, digits_);
  }

  void date(const QNTti64parts& p) {
    const bool year2 = (flags_ & kYear2) != 0;
    // 2005 becomes 5 here and prints as 05, because the year's minimum width ignores the no-zero
    // flag.
    const int64_t year = year2 ? p.year % 100 : p.year;
    const int yearDigits = year2 ? 2 : 4;
    switch (flags_ & 3) {
      case 1: {
        const char* s = date_ != nullptr ? date_ : "/";
        field(p.month), sink_.text(s), field(p.day), sink_.text(s), sink_.number(year, yearDigits);
        break;
      }
      case 2: {
        const char* s = date_ != nullptr ? date_ : ".";
        field(p.day), sink_.text(s), field(p.month), sink_.text(s), sink_.number(year, yearDigits);
        break;
      }
      default: {
        const char* s = date_ != nullptr ? date_ : "-";
        sink_.number(year, yearDigits), sink_.text(s), field(p.month), sink_.text(s), field(p.day);
        break;
      }
    }
  }

  void timeOfDay(const QNTti64parts& p) {
    const char* sep = separator(p.second);
    const bool twelve = (flags_ & k12h) != 0;
    // Hours 0 and 12 both show as 12, and 13 as 1; the suffix below tells them apart.
    const int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    switch (flags_ & 12) {
      case 4: field(hour), sink_.text(sep), fixed2(p.minute); break;
      case 8:
        field(hour), sink_.text(sep), fixed2(p.minute), sink_.text(sep), fixed2(p.second);
        fraction(p.microsecond);
        break;
      // Reached with both time bits set, as point has returned when neither is.
      default: field(p.minute), sink_.text(sep), fixed2(p.second); break;
    }
    if (twelve) sink_.text(p.hour < 12 ? "am" : "pm");
  }

  QNTtimeForm::Sink& sink_;
  uint32_t flags_;
  int digits_;
  const char* dateTime_;
  const char* time_;
  const char* date_;
};

}  // namespace

void QNTtimeForm::render(Sink& sink, int64_t t, uint32_t flags, int fractionDigits,
                         const Separators& separators) {
  Renderer r(sink, flags, fractionDigits, separators);
  // With the low four bits 0 there is no date or time field to print, so the value is taken as a
  // duration.
  if ((flags & kDuration) != 0 || (flags & 0xF) == 0) {
    r.duration(t);
  } else {
    r.point(t);
  }
}
