/*
 * Keeps a pointer into the caller's text and moves it over one token at a time. String and number
 * reads run inside read(), which skips separators, calls the reader, and then either counts the
 * token or records its number as failed and puts the pointer back. A failure blocks later reads
 * until a restart method clears it, so a caller can read a whole row and test once at the end.
 * nextLine() works outside this protocol.
 */
#include "QNFTlib/text/QNTtokenizer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool endsDigits(char c) { return c == 0 || c == ' ' || c == '\t'; }

// The value of c as a digit of radix, or -1.
int digitValue(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'z')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    v = c - 'A' + 10;
  return v < radix ? v : -1;
}

// Chooses the radix from the text's prefix and skips the prefix.
int chooseRadix(const char*& p) {
  if (*p == '$') {
    ++p;
    return 16;
  }
  if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    return 16;
  }
  // A lone 0 stays decimal; 017 is read as octal 15, while 08 leaves an 8, which is no octal
  // digit, so parseInt64 returns -3.
  if (*p == '0' && p[1] >= '0' && p[1] <= '9') {
    ++p;
    return 8;
  }
  return 10;
}

}  // namespace

QNTtokenizer::QNTtokenizer(const QNTastrc& text, const char* separators) : position_(text.text()) {
  setSeparators(separators);
}

QNTtokenizer::QNTtokenizer(const QNTtokenizer& other, const char* separators)
    : position_(other.position_) {
  setSeparators(separators);
}

void QNTtokenizer::restartAt(const QNTtokenizer& other) {
  position_ = other.position_;
  tokenNumber_ = 1;
  failedToken_ = 0;
}

void QNTtokenizer::restart(const QNTastrc& text) {
  position_ = text.text();
  tokenNumber_ = 1;
  failedToken_ = 0;
}

void QNTtokenizer::setSeparators(const char* separators) {
  separators_ = separators == nullptr || *separators == 0 ? " " : separators;
}

bool QNTtokenizer::isSeparator(int c) const {
  return c != 0 && separators_.find(static_cast<char>(c)) != std::string::npos;
}

const char* QNTtokenizer::skipSeparators() {
  if (position_ == nullptr) return nullptr;
  while (isSeparator(*position_)) ++position_;
  return *position_ == 0 ? nullptr : position_;
}

template <typename Reader>
bool QNTtokenizer::read(Reader reader) {
  // Reaching the end of the text is recorded as a failure too, so a loop that reads until false
  // ends with failedToken() set.
  if (skipSeparators() == nullptr || failedToken_ != 0) {
    failedToken_ = tokenNumber_;
    return false;
  }
  const char* start = position_;
  if (reader()) {
    ++tokenNumber_;
    return true;
  }
  failedToken_ = tokenNumber_;
  position_ = start;
  return false;
}

bool QNTtokenizer::nextString(QNTastr& out, int quote) {
  return read([&] {
    const char* start = position_;
    const char* stop;
    if (quote != 0 && *start == static_cast<char>(quote)) {
      // Separators between the quotes belong to the token, which ends at the closing quote
      // whatever follows it.
      stop = std::strchr(++start, static_cast<char>(quote));
      if (stop == nullptr) return false;
      position_ = stop + 1;
    } else {
      stop = start;
      while (*stop != 0 && !isSeparator(*stop)) ++stop;
      position_ = stop;
    }
    if (stop == start)
      out.clear();
    else
      out.assign(start, static_cast<int>(stop - start));
    return true;
  });
}

QNTastr QNTtokenizer::nextLine() {
  ++tokenNumber_;
  QNTastr line;
  if (position_ == nullptr) return line;
  const char* lf = std::strchr(position_, '\n');
  const char* stop = lf != nullptr ? lf : position_ + std::strlen(position_);
  int n = static_cast<int>(stop - position_);
  // From "a\r\nb" the LF gives a length of 2, the CR brings it to 1, and the next read starts at
  // b.
  if (lf != nullptr && n > 0 && stop[-1] == '\r') --n;
  if (n > 0) line.assign(position_, n);
  position_ = lf != nullptr ? lf + 1 : stop;
  return line;
}

// With "," as separator, "12,5" yields 12 from nextInt32() but fails in nextInt64(), which ignores
// the separators set.
bool QNTtokenizer::endsNumber(char c, bool separatorsEnd) const {
  return separatorsEnd ? c == 0 || isSeparator(c) : endsDigits(c);
}

bool QNTtokenizer::nextDouble(double* out) {
  return read([&] {
    char* end = nullptr;
    const double v = std::strtod(position_, &end);
    if (end == position_ || !endsNumber(*end, false)) return false;
    *out = v;
    position_ = end;
    return true;
  });
}

bool QNTtokenizer::nextInt64(int64_t* out, int radix) {
  return read([&] {
    int64_t v = 0;
    const char* end = nullptr;
    if (parseInt64(position_, &v, &end, radix) != 0 || !endsNumber(*end, false)) return false;
    *out = v;
    position_ = end;
    return true;
  });
}

bool QNTtokenizer::readBounded(int64_t* out, int radix, int64_t min, int64_t max) {
  return read([&] {
    int64_t v = 0;
    const char* end = nullptr;
    if (parseInt64(position_, &v, &end, radix) != 0 || !endsNumber(*end, true)) return false;
    if (v < min || v > max) return false;
    *out = v;
    position_ = end;
    return true;
  });
}

bool QNTtokenizer::nextUint32(uint32_t* out, int radix) {
  int64_t v = 0;
  if (!readBounded(&v, radix, 0, UINT32_MAX)) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool QNTtokenizer::nextInt32(int32_t* out, int radix) {
  int64_t v = 0;
  if (!readBounded(&v, radix, INT32_MIN, INT32_MAX)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Goes through the 32-bit read, so the range stays that of int32_t even where long is wider.
bool QNTtokenizer::nextInt32(long* out, int radix) {
  int32_t v = 0;
  if (!nextInt32(&v, radix)) return false;
  *out = v;
  return true;
}

bool QNTtokenizer::nextInt64InRange(int64_t* out, int radix, int64_t min, int64_t max) {
  return readBounded(out, radix, min, max);
}

int QNTtokenizer::parseInt64(const char* text, int64_t* out, const char** end, int radix) {
  if (text == nullptr || end == nullptr || out == nullptr) return -1;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  // A radix that is given skips no prefix: with 16, "0x1F" stops at the x after reading 0. The
  // minus sign is taken first, so "-0x10" with a chosen radix gives -16.
  if (radix < 2 || radix > 16) radix = chooseRadix(p);
  int64_t value = 0;
  bool any = false;
  for (int d; !endsDigits(*p) && (d = digitValue(*p, radix)) >= 0; ++p) {
    // Tested before multiplying, since signed overflow is undefined. In radix 10,
    // 922337203685477580 can still take a 7 but not an 8.
    if (value > (INT64_MAX - d) / radix) {
      *end = p;
      return -2;
    }
    value = value * radix + d;
    any = true;
  }
  *end = p;
  if (!any) return -3;
  *out = negative ? -value : value;
  return 0;
}
