/*
 * Turns date and time text into fields and back. parse clears the fields, picks one of three forms
 * by the place of a "T" or a "-", reads the numbers with sscanf and leaves fraction and zone to
 * parseOptional; when it fails, the fields are clear again. text writes the form that kind names.
 */
#include "QNFTlib/xml/QNTxmlDateTime.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kTextSize = 40;
// The "T" must follow ten characters, the length of "2017-04-20".
constexpr ptrdiff_t kTimeSeparatorAt = 10;
constexpr size_t kDashAt = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void QNTxmlDateTime::clear() {
  year = month = day = hour = minute = second = 0;
  fraction = 0;
  kind = kDate;
  std::memset(zone, 0, sizeof zone);
}

int QNTxmlDateTime::parse(const char* t) {
  clear();
  if (t == nullptr) return 0;
  const char* separator = std::strchr(t, 'T');
  int used = -1;
  const char* optional = nullptr;
  if (separator != nullptr) {
    if (separator - t != kTimeSeparatorAt) return 0;
    kind = kDateTime;
    if (std::sscanf(t, "%4d-%2d-%2d", &year, &month, &day) != 3 ||
        std::sscanf(separator + 1, "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3 ||
        used < 0) {
      clear();
      return 0;
    }
    // %n stored the count of characters read up to the end of the seconds: for
    // "2017-04-20T13:05:09+01" used is 8 and optional points at "+01".
    optional = separator + 1 + used;
  } else if (std::strlen(t) > kDashAt && t[kDashAt] == '-') {
    kind = kDate;
    if (std::sscanf(t, "%4d-%2d-%2d", &year, &month, &day) != 3) {
      clear();
      return 0;
    }
    return 1;
  } else {
    kind = kTime;
    if (std::sscanf(t, "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3 || used < 0) {
      clear();
      return 0;
    }
    optional = t + used;
  }
  if (!parseOptional(optional)) {
    clear();
    return 0;
  }
  return 1;
}

// The fraction and the zone after the seconds; p lies inside the text or at its NUL.
bool QNTxmlDateTime::parseOptional(const char* p) {
  if (*p == '.') {
    ++p;
    if (!isDigit(*p)) return false;
    // Each digit weighs a tenth of the one before it: ".25" gives 2 * 0.1 + 5 * 0.01 = 0.25.
    double scale = 0.1;
    for (; isDigit(*p); ++p, scale /= 10) fraction += (*p - '0') * scale;
  }
  const size_t rest = std::strlen(p);
  // Keeps the copy, with its NUL, inside zone; a longer rest fails the whole parse.
  if (rest > kMaxZone) return false;
  std::memcpy(zone, p, rest + 1);
  return true;
}

const char* QNTxmlDateTime::text() const {
  static char buffer[kTextSize];
  if (kind == kDate) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
  }
  int n = 0;
  if (kind == kDateTime)
    n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT", year, month, day);
  // snprintf returns the length it wanted to write, so a value past the buffer must stop here: the
  // unsigned sizeof buffer - n would wrap.
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return buffer;
  n += std::snprintf(buffer + n, sizeof buffer - n, "%02d:%02d:%02d", hour, minute, second);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return buffer;
  if (fraction > 0) {
    char digits[kTextSize];
    std::snprintf(digits, sizeof digits, "%6f", fraction);
    // A fraction of 0.5 prints as "0.500000"; without its leading zero it follows the seconds as
    // ".500000".
    const char* shown = digits[0] == '0' ? digits + 1 : digits;
    n += std::snprintf(buffer + n, sizeof buffer - n, "%s", shown);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return buffer;
  }
  std::snprintf(buffer + n, sizeof buffer - n, "%s", zone);
  return buffer;
}
