// Small pieces shared by the time module's text forms: the thread's own scratch buffer for
// callers that pass none, one-character separator texts, and the bounded reading of a
// run of decimal digits.
//
// Not a public interface of the library; only the time module's sources include it.
#pragma once

#include <cstdint>

namespace QNNtimeText {

// The caller's buffer, or the calling thread's own buffer of size bytes when null.
char* bufferOrOwn(char* buffer);
inline constexpr int kOwnSize = 40;

// A character as a text of one character; 0 gives the empty text.
struct Sep {
  char text[2];
  explicit Sep(char c) : text{c, 0} {}
};

// The fraction of a second cut to fracDigits digits (no rounding), after its separator.
// Returns the characters written (within size).
int appendFraction(char* out, int size, const char* sep, int32_t microseconds, int fracDigits);

struct Digits {
  int64_t value = 0;  // capped at cap + 1 so that long runs stay bounded
  int count = 0;      // digits read
  const char* end = nullptr;
  bool over(int64_t cap) const { return value > cap; }
};

// Reads the decimal digits at p (none is a count of 0).
Digits readDigits(const char* p, int64_t cap);

// 1-12 for an English month abbreviation at p (any case), else 0. Reads no further than
// the end of the text.
int monthAbbreviation(const char* p);

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace QNNtimeText
