/*
 * Builds the texts of dates, addresses and durations, and cuts and escapes outside text for the
 * log. The formatters fill a fixed stack buffer through putDecimal and putTwo, whose results tell
 * where the next part starts. No state is kept between calls.
 */
#include "html/vars/WebText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "QNFTlib/base/QNFdigits.h"
#include "platform/board/Board.h"

namespace {

constexpr int64_t kUsPerSecond = 1000000;

// The digits of v written at out; their number.
int putDecimal(char* out, uint64_t v) {
  const int n = qndigits::decimalCount(v);
  qndigits::writeDecimal(out + n, v);
  return n;
}

// Two digits of v (0 to 99) at out and the separator behind them (none when NUL).
char* putTwo(char* out, int v, char separator) {
  qndigits::writePair(static_cast<unsigned>(v), out);
  if (separator == '\0') return out + 2;
  out[2] = separator;
  return out + 3;
}

bool twoDigits(int v) { return v >= 0 && v < 100; }

}  // namespace

std::string safeLogText(const char* text) {
  if (text == nullptr) return std::string();
  // The cut comes before the escaping, so the limit counts bytes of the source text.
  return platform::escapeLine(std::string_view(text, strnlen(text, kMaxLoggedText)));
}

std::string dateTimeText(QNTti64 time) {
  // Rounds down also before 1601, where division alone rounds towards zero: -1,500,000 gives -1
  // and then -2.
  const int64_t since1601 = time.t / kUsPerSecond - (time.t % kUsPerSecond < 0 ? 1 : 0);
  const time_t seconds = static_cast<time_t>(since1601 - QNTti64::kUs1970 / kUsPerSecond);
  struct tm parts {};
  // A time that cannot be converted leaves all parts zero and prints as 1900-01-00 00:00:00.
  if (gmtime_r(&seconds, &parts) == nullptr) parts = tm{};
  const long long year = static_cast<long long>(parts.tm_year) + 1900;
  char text[64];
  if (year >= 0 && year <= 9999 && twoDigits(parts.tm_mon + 1) && twoDigits(parts.tm_mday) &&
      twoDigits(parts.tm_hour) && twoDigits(parts.tm_min) && twoDigits(parts.tm_sec)) {
    // The usual dates without the formatter, the same digits as below.
    char* p = putTwo(text, static_cast<int>(year / 100), '\0');
    p = putTwo(p, static_cast<int>(year % 100), '-');
    p = putTwo(p, parts.tm_mon + 1, '-');
    p = putTwo(p, parts.tm_mday, ' ');
    p = putTwo(p, parts.tm_hour, ':');
    p = putTwo(p, parts.tm_min, ':');
    p = putTwo(p, parts.tm_sec, '\0');
    return std::string(text, static_cast<size_t>(p - text));
  }
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", year, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string dottedQuad(uint32_t address) {
  char text[16];
  char* p = text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    p += putDecimal(p, (address >> shift) & 0xFF);
    if (shift > 0) *p++ = '.';
  }
  return std::string(text, static_cast<size_t>(p - text));
}

// Days, a dash and the time of day: 93,784,000,000 is 93,784 seconds and gives 1-02:03:04.
// Negative durations count as 0, and the days may have more than two digits.
std::string durationText(int64_t microseconds) {
  const int64_t seconds = microseconds > 0 ? microseconds / kUsPerSecond : 0;
  char text[48];
  char* p = text + putDecimal(text, static_cast<uint64_t>(seconds / 86400));
  *p++ = '-';
  p = putTwo(p, static_cast<int>(seconds / 3600 % 24), ':');
  p = putTwo(p, static_cast<int>(seconds / 60 % 60), ':');
  p = putTwo(p, static_cast<int>(seconds % 60), '\0');
  return std::string(text, static_cast<size_t>(p - text));
}
