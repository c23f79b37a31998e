/*
 * Splits a duration into signed fields and prints them as text. The constructor divides the
 * magnitude and gives each field the sign. formatDuration then lets chooseForm pick the leading
 * unit, writeWhole print the whole part, and appendFraction continue right behind it in the same
 * buffer.
 */
#include "QNFTlib/time/QNTdt64parts.h"

#include <cstdio>
#include <cstdlib>

#include "QNFTlib/time/QNTtimeText.h"

namespace {

constexpr uint32_t kFormMask = 0x1F000;
constexpr uint32_t kSecondsForm = 0x1000;
constexpr uint32_t kMinutesForm = 0x2000;
constexpr uint32_t kHoursForm = 0x4000;
constexpr uint32_t kShortestForm = 0x10000;
constexpr uint32_t kNoLeadingZeros = 0x80;

enum class Form { seconds, minutes, hours, days };

Form chooseForm(const QNTdt64parts& p, uint32_t flags) {
  switch (flags & kFormMask) {
    case kSecondsForm: return Form::seconds;
    case kMinutesForm: return Form::minutes;
    case kHoursForm: return Form::hours;
    // Without a form bit the shortest form applies as well: the largest nonzero unit leads, so 90
    // minutes take the hours form.
    case 0:
    case kShortestForm:
      if (p.days != 0) return Form::days;
      if (p.hours != 0) return Form::hours;
      if (p.minutes != 0) return Form::minutes;
      return Form::seconds;
    default: return Form::days;
  }
}

// snprintf returns the length it wanted, not what it wrote: 45 for a size of 40 becomes 39, the
// position of the terminator.
int clip(int n, int size) { return n < 0 ? 0 : (n < size ? n : size - 1); }

int writeWhole(char* out, int size, const QNTdt64parts& p, Form form, int w, const char* sep) {
  const long long d = p.days;
  const long long h = p.hours;
  const long long m = p.minutes;
  const int am = std::abs(p.minutes);
  const int as = std::abs(p.seconds);
  const auto n = static_cast<size_t>(size);
  switch (form) {
    case Form::seconds:
      // All fields share one sign, so they simply add up: 0, -1, -30, 0 gives -3600 - 1800 =
      // -5400.
      return clip(std::snprintf(out, n, "%lld", d * 86400 + h * 3600 + m * 60 + p.seconds), size);
    case Form::minutes:
      return clip(std::snprintf(out, n, "%lld%s%0*d", d * 1440 + h * 60 + m, sep, w, as), size);
    case Form::hours:
      return clip(std::snprintf(out, n, "%lld%s%0*d%s%0*d", d * 24 + h, sep, w, am, sep, w, as),
                  size);
    case Form::days: break;
  }
  return clip(std::snprintf(out, n, "%d-%0*d%s%0*d%s%0*d", p.days, w, std::abs(p.hours), sep, w, am,
                            sep, w, as),
              size);
}

}  // namespace

QNTdt64parts::QNTdt64parts(QNTdt64 d) {
  // Negating as unsigned is defined even for the smallest int64_t, whose magnitude does not fit a
  // signed number.
  uint64_t rest = d.d < 0 ? 0 - static_cast<uint64_t>(d.d) : static_cast<uint64_t>(d.d);
  const int64_t sign = d.d < 0 ? -1 : 1;
  days = static_cast<int32_t>(static_cast<int64_t>(rest / 86400000000ULL) * sign);
  rest %= 86400000000ULL;
  hours = static_cast<int32_t>(static_cast<int64_t>(rest / 3600000000ULL) * sign);
  rest %= 3600000000ULL;
  minutes = static_cast<int32_t>(static_cast<int64_t>(rest / 60000000) * sign);
  rest %= 60000000;
  seconds = static_cast<int32_t>(static_cast<int64_t>(rest / 1000000) * sign);
  microseconds = static_cast<int32_t>(static_cast<int64_t>(rest % 1000000) * sign);
}

char* QNTdt64parts::formatDuration(char* buffer, uint32_t flags, int fracDigits, char timeSep,
                                   char fracSep) const {
  char* out = QNNtimeText::bufferOrOwn(buffer);
  const int w = (flags & kNoLeadingZeros) ? 0 : 2;
  const int used = writeWhole(out, kTextSize, *this, chooseForm(*this, flags), w,
                              QNNtimeText::Sep(timeSep).text);
  // used is at most kTextSize - 1, so at least the terminator's byte remains for the fraction.
  QNNtimeText::appendFraction(out + used, kTextSize - used, QNNtimeText::Sep(fracSep).text,
                              microseconds, fracDigits);
  return out;
}
