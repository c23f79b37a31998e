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

}  // namespace QNNtimeText
