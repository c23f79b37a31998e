#include "QNFTlib/hub/formatUtcDateTime.h"

#include <algorithm>
#include <cstdio>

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

// Appends printf-formatted text while it fits the buffer.
class Text {
 public:
  explicit Text(char* buffer) : buffer_(buffer) { buffer_[0] = '\0'; }
  template <typename... Args>
  void add(const char* format, Args... args) {
    if (used_ >= QNNutcText::kBufferSize - 1) return;
    const int n = std::snprintf(buffer_ + used_, static_cast<size_t>(QNNutcText::kBufferSize - used_), format, args...);
    if (n > 0) used_ = std::min(used_ + n, QNNutcText::kBufferSize - 1);
  }
  // A field of two digits, zero-filled unless noZero.
  void field(long long v, bool noZero) { add(noZero ? "%lld" : "%02lld", v); }
  void fraction(int64_t microseconds, int digits) {
    if (digits <= 0) return;
    const int d = digits > 6 ? 6 : digits;
    int64_t divisor = 1;
    for (int i = d; i < 6; ++i) divisor *= 10;
    add(".%0*lld", d, static_cast<long long>(microseconds / divisor));
  }

 private:
  char* buffer_;
  int used_ = 0;
};

void formatDate(Text& text, const QNTti64parts& p, uint32_t flags) {
  const bool noZero = (flags & kNoZero) != 0;
  const bool year2 = (flags & kYear2) != 0;
  const long long year = year2 ? p.year % 100 : p.year;
  const char* yearFormat = year2 ? "%02lld" : "%04lld";
  switch (flags & 3) {
    case 1:
      text.field(p.month, noZero), text.add("/"), text.field(p.day, noZero), text.add("/"), text.add(yearFormat, year);
      break;
    case 2:
      text.field(p.day, noZero), text.add("."), text.field(p.month, noZero), text.add("."), text.add(yearFormat, year);
      break;
    default:
      text.add(yearFormat, year), text.add("-"), text.field(p.month, noZero), text.add("-"), text.field(p.day, noZero);
      break;
  }
}

void formatTime(Text& text, const QNTti64parts& p, uint32_t flags, int digits) {
  const char* sep = (flags & kBlink) != 0 && (p.second & 1) != 0 ? " " : ":";
  const bool noZero = (flags & kNoZero) != 0;
  const bool twelve = (flags & k12h) != 0;
  const int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
  switch (flags & 12) {
    case 4: text.field(hour, noZero), text.add("%s%02d", sep, p.minute); break;
    case 8:
      text.field(hour, noZero), text.add("%s%02d%s%02d", sep, p.minute, sep, p.second);
      text.fraction(p.microsecond, digits);
      break;
    default: text.field(p.minute, noZero), text.add("%s%02d", sep, p.second); break;
  }
  if (twelve) text.add(p.hour < 12 ? "am" : "pm");
}

void formatDuration(Text& text, int64_t t, uint32_t flags, int digits) {
  const bool noZero = (flags & kNoZero) != 0;
  const long long days = t / kDay;
  const long long hours = (t % kDay) / kHour;
  const long long minutes = (t % kHour) / kMinute;
  const long long seconds = (t % kMinute) / kSecond;
  const char* sep = (flags & kBlink) != 0 && (seconds & 1) != 0 ? " " : ":";
  switch (flags & 0x1F) {
    case 0x10: text.add("%lld", static_cast<long long>(t / kSecond)); break;
    case 0x11: text.add("%lld%s", static_cast<long long>(t / kMinute), sep), text.field(seconds, noZero); break;
    case 0x12:
      text.add("%lld%s", static_cast<long long>(t / kHour), sep), text.field(minutes, noZero), text.add("%s", sep);
      text.field(seconds, noZero);
      break;
    case 0x14: text.add("%lld%s", static_cast<long long>(t / kHour), sep), text.field(minutes, noZero); break;
    case 0x15:
      text.add("%lld-", days), text.field(hours, noZero), text.add("%s", sep), text.field(minutes, noZero);
      break;
    default:
      text.add("%lld-", days), text.field(hours, noZero), text.add("%s", sep), text.field(minutes, noZero);
      text.add("%s", sep), text.field(seconds, noZero);
      break;
  }
  text.fraction(t % kSecond, digits);
}

}  // namespace

char* formatUtcDateTime(QNTti64 t, char* buffer, uint32_t flags, int digits) {
  Text text(buffer);
  if ((flags & QNNutcText::kDuration) != 0 || (flags & 0xF) == 0) {
    formatDuration(text, t.t, flags, digits);
    return buffer;
  }
  const QNTti64parts parts(t);
  if ((flags & 3) != 0) formatDate(text, parts, flags);
  if ((flags & 12) != 0) {
    if ((flags & 3) != 0) text.add(" ");
    formatTime(text, parts, flags, digits);
  }
  return buffer;
}
