#include "QNFTlib/time/QNTtimeText.h"

#include <cstdio>
#include <cstdlib>

namespace QNNtimeText {

char* bufferOrOwn(char* buffer) {
  // One buffer per thread: formatting from several threads at once never shares it.
  thread_local char own[kOwnSize];
  return buffer ? buffer : own;
}

int appendFraction(char* out, int size, const char* sep, int32_t microseconds, int fracDigits) {
  if (fracDigits <= 0 || size <= 0) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06lld", std::llabs(static_cast<long long>(microseconds)));
  if (fracDigits < 6) digits[fracDigits] = 0;
  const int n = std::snprintf(out, static_cast<size_t>(size), "%s%s", sep, digits);
  return n < size ? n : size - 1;
}

Digits readDigits(const char* p, int64_t cap) {
  Digits d;
  while (isDigit(*p)) {
    if (d.value <= cap) d.value = d.value * 10 + (*p - '0');
    if (d.count < 1000000) ++d.count;
    ++p;
  }
  d.end = p;
  return d;
}

int monthAbbreviation(const char* p) {
  static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 0; m < 12; ++m) {
    const char* name = kMonths[m];
    // Each comparison stops at the first difference, so the end of the text is never passed.
    if (upper(p[0]) == name[0] && upper(p[1]) == name[1] && upper(p[2]) == name[2]) return m + 1;
  }
  return 0;
}

}  // namespace QNNtimeText
