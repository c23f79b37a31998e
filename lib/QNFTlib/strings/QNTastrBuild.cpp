// The operations of QNTastr that make new strings (numbers, parts, text
// conversions) and the in-place case changes.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "QNFTlib/base/QNFdigits.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/strings/QNTcharTable.h"

namespace {

// Lies outside the header's CheckPoint range of 1 to 23, so a report carrying 30 points to a case
// change.
constexpr int kCaseCheck = 30;
constexpr char kDigits[] = "0123456789ABCDEF";

// Subtracting in unsigned arithmetic keeps the smallest int64 defined: -9223372036854775808 gives
// 9223372036854775808, which a signed negation could not hold.
uint64_t magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Writes the digits of v in radix, most significant first; their count. The
// common radixes are constants, so that no real division runs per digit.
template <typename Radix>
int writeDigitsIn(uint64_t v, Radix radix, char* out) {
  // A full uint64 needs 64 digits in radix 2, the smallest radix fromInt64Radix lets through.
  char reversed[64];
  int n = 0;
  // Runs at least once, so that 0 gives the digit 0 instead of an empty text. The lowest digit
  // comes first, hence the reversal below.
  do {
    reversed[n++] = kDigits[v % radix];
    v /= radix;
  } while (v != 0);
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

// Writes no NUL, so callers go by the returned count, and out must have room for the longest text
// in the radix.
int writeDigits(uint64_t v, unsigned radix, char* out) {
  switch (radix) {
    case 10: {
      const int n = qndigits::decimalCount(v);
      // writeDecimal is handed the end of the digits, not their start, so the count has to be
      // known first.
      qndigits::writeDecimal(out + n, v);
      return n;
    }
    case 16: return writeDigitsIn(v, std::integral_constant<uint64_t, 16>(), out);
    case 8: return writeDigitsIn(v, std::integral_constant<uint64_t, 8>(), out);
    case 2: return writeDigitsIn(v, std::integral_constant<uint64_t, 2>(), out);
    default: return writeDigitsIn(v, uint64_t{radix}, out);
  }
}

// Room for a number text: on the stack for every ordinary size.
class TextSpace {
 public:
  explicit TextSpace(int64_t size) {
    if (size > static_cast<int64_t>(sizeof stack_)) heap_.resize(static_cast<size_t>(size));
  }
  // heap_ is non-empty exactly when the size exceeded the stack array. The pointer is good only
  // while this object lives, so the callers copy the text out with fromBytes.
  char* data() { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  char stack_[128];
  std::string heap_;
};

// Callers rely on -1 for a path without separator: fileNameOf adds 1 to it and so starts at the
// first character.
int lastSeparatorIn(const QNTastrc& s) {
  for (int i = s.length() - 1; i >= 0; --i) {
    if (s.text()[i] == '/' || s.text()[i] == '\\') return i;
  }
  return -1;
}

// Covers codes up to 0xFFFF, enough for plain bytes and the table below. For example 0x20AC
// becomes the three bytes E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Code points of the Windows-1252 bytes 128..159; the five undefined bytes
// stand for themselves.
constexpr unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Null tells the caller to keep the byte as it is.
const char* umlautReplacement(unsigned char c) {
  switch (c) {
    case 196: return "Ae";
    case 214: return "Oe";
    case 220: return "Ue";
    case 223: return "ss";
    case 228: return "ae";
    case 246: return "oe";
    case 252: return "ue";
    default: return nullptr;
  }
}

}  // namespace

// The argument is the class to be changed, not the class wanted.
void QNTastr::toUpper() { switchCase(QNTcharInfo::kLower); }

void QNTastr::toLower() { switchCase(QNTcharInfo::kUpper); }

void QNTastr::switchCase(int fromClass) {
  // An empty string has no block, so chars() must not be reached for it.
  if (length_ == 0) return;
  // Must come before chars(): a shared block is replaced by a private one here, and writing to the
  // old one would change the other strings that share it.
  makeWritable(0);
  const QNTcharInfo* t = charTable();
  char* p = chars();
  for (int i = 0; i < length_; ++i) {
    // The cast keeps bytes of 128 and above from becoming negative table indexes.
    const QNTcharInfo& e = t[static_cast<unsigned char>(p[i])];
    if (e.cls == fromClass) p[i] = static_cast<char>(e.other);
  }
  check(kCaseCheck);
}

QNTastr QNTastr::fromInt64(int64_t value, char point, int decimals, char group, int width) {
  // decimals is not tested because it has no effect without a point.
  if (point == 0 && group == 0 && width == 0) return plainDecimal(value);
  return formattedDecimal(value, point, decimals, group, width);
}

// Works out the exact length first, then fills one space-padded buffer from left to right. For
// -1234567 with point '.', 2 decimals and group ',' there are 5 integer digits, 1 separator and a
// core of 10 characters: -12,345.67.
QNTastr QNTastr::formattedDecimal(int64_t value, char point, int decimals, char group, int width) {
  char digits[20];
  const int64_t count = writeDigits(magnitude(value), 10, digits);
  const bool fixed = decimals >= 1 && point != 0;
  const int64_t places = fixed ? decimals : 0;
  // At least one digit stands before the point: 5 with 2 decimals has 3 digits in total, 2 of them
  // leading zeros, and reads 0.05.
  const int64_t totalDigits = std::max(count, places + 1);
  const int64_t leadingZeros = totalDigits - count;
  const int64_t intDigits = totalDigits - places;
  // Subtracting 1 avoids a separator in front of a full group: 3 integer digits need none, 4 need
  // one.
  const int64_t groups = group != 0 ? (intDigits - 1) / 3 : 0;
  const int64_t core = (value < 0 ? 1 : 0) + totalDigits + (fixed ? 1 : 0) + groups;
  // Widened before the sign change, since the smallest int has no positive counterpart in int. A
  // width below the core length has no effect, so digits are not cut off.
  const int64_t wanted = width < 0 ? -int64_t{width} : int64_t{width};
  const int64_t total = std::max(core, wanted);
  TextSpace space(total);
  char* out = space.data();
  std::memset(out, ' ', static_cast<size_t>(total));
  // The buffer already holds spaces, so alignment is only a matter of where the writing starts.
  char* p = out + (width > 0 ? total - core : 0);
  if (value < 0) *p++ = '-';
  for (int64_t i = 0; i < totalDigits; ++i) {
    // i > 0 keeps a separator from leading the number when the integer digits divide evenly by 3,
    // as in 123456.
    if (group != 0 && i > 0 && i < intDigits && (intDigits - i) % 3 == 0) *p++ = group;
    if (fixed && i == intDigits) *p++ = point;
    *p++ = i < leadingZeros ? '0' : digits[i - leadingZeros];
  }
  return fromBytes(out, total);
}

// The most common number text, written straight into its block.
QNTastr QNTastr::plainDecimal(int64_t value) {
  const uint64_t m = magnitude(value);
  const int sign = value < 0 ? 1 : 0;
  const int length = sign + qndigits::decimalCount(m);
  Block* block = allocate(length);
  char* p = charsOf(block);
  // Written for every value: without a sign the first digit lands on the same place and overwrites
  // it. For -42 the length is 3 and the digits fill places 1 and 2.
  p[0] = '-';
  qndigits::writeDecimal(p + length, m);
  QNTastr result;
  result.adopt(block, length);
  return result;
}

QNTastr QNTastr::fromInt64Radix(int64_t value, int radix, int minDigits) {
  // Also guards writeDigits, whose digit table ends at F and whose buffer is sized for radix 2.
  if (radix < 2 || radix > 16) return QNTastr();
  char digits[64];
  const int64_t count = writeDigits(magnitude(value), static_cast<unsigned>(radix), digits);
  const int64_t signLength = value < 0 ? 1 : 0;
  // The sign counts towards minDigits: -255 in radix 16 with minDigits 6 gets 3 zeros and reads
  // -000FF. A text already long enough gets none.
  const int64_t zeros = std::max<int64_t>(int64_t{minDigits} - signLength - count, 0);
  const int64_t total = signLength + zeros + count;
  TextSpace space(total);
  char* out = space.data();
  if (value < 0) out[0] = '-';
  std::memset(out + signLength, '0', static_cast<size_t>(zeros));
  std::memcpy(out + signLength + zeros, digits, static_cast<size_t>(count));
  return fromBytes(out, total);
}

QNTastr QNTastr::mid(const QNTastrc& s, int from) {
  const int length = s.textLength();
  // A negative from means the start of the text.
  const int start = std::max(from, 0);
  return start >= length ? QNTastr() : fromBytes(s.text() + start, length - start);
}

QNTastr QNTastr::left(const QNTastrc& s, int n) {
  return n < 1 ? QNTastr() : fromBytes(s.text(), std::min(n, s.textLength()));
}

// to is exclusive and both ends are clamped to the text: 2 to 4 of abcdef gives cd.
QNTastr QNTastr::midRange(const QNTastrc& s, int from, int to) {
  const int start = std::max(from, 0);
  const int end = std::min(to, s.textLength());
  return end <= start ? QNTastr() : fromBytes(s.text() + start, end - start);
}

QNTastr QNTastr::midCount(const QNTastrc& s, int from, int count) {
  const int64_t start = std::max(from, 0);
  // The end counts from the unclamped from, so places before the text use up count: from -2 with
  // count 5 gives the first 3 characters. The 64-bit sum cannot overflow for a huge count.
  const int64_t end = std::min<int64_t>(int64_t{from} + count, s.textLength());
  return end <= start ? QNTastr() : fromBytes(s.text() + start, end - start);
}

// from only moves where the search begins; the result still starts at the first character. With no
// hit the whole text is returned.
QNTastr QNTastr::upToFirstOf(const QNTastrc& s, const QNTastrc& set, int from) {
  const QNTastrc source(s.text());
  const int at = source.findFirstOf(set, from);
  return at < 0 ? QNTastr(source) : left(source, at);
}

QNTastr QNTastr::nextToken(QNTastr& source, const QNTastrc& separators, bool remove) {
  if (source.buffer_ == nullptr) return QNTastr();
  // Needs its own exit because the scans return -1 for an empty set, which would read as
  // "separators only" and clear the source.
  if (separators.length() == 0) return source;
  const int first = source.findFirstNotOf(separators, 0);
  if (first < 0) {
    source.clear();
    return QNTastr();
  }
  const char* start = source.text() + first;
  const int rest = source.length() - first;
  const void* nul = std::memchr(start, 0, static_cast<size_t>(rest));
  const int limit = nul == nullptr
                        ? source.length()
                        : static_cast<int>(static_cast<const char*>(nul) - source.text());
  // This search runs past a NUL, so the next line cuts its result back to limit.
  const int at = source.findFirstOf(separators, first);
  const int end = at < 0 || at > limit ? limit : at;
  // Copied out before the source is changed, since start points into its block.
  QNTastr token = fromBytes(start, end - first);
  if (remove) {
    if (end >= source.length()) {
      source.clear();
    } else {
      // The separator stays in front and is skipped by the next call: from "a, b" with separators
      // ", " the first call returns a and leaves ", b", the second returns b and clears the
      // source.
      source.erase(0, end);
    }
  }
  return token;
}

QNTastr QNTastr::trimmed(const QNTastrc& s, const QNTastrc& chars) {
  const QNTastrc source(s.text());
  // An empty set makes both scans return -1, which would otherwise turn the text into an empty
  // one.
  if (chars.length() == 0) return QNTastr(source);
  const int first = source.findFirstNotOf(chars, 0);
  if (first < 0) return QNTastr();
  const int last = source.findLastNotOf(chars, -1);
  return fromBytes(source.text() + first, last - first + 1);
}

QNTastr QNTastr::dirOf(const QNTastrc& path) {
  const QNTastrc source(path.text());
  const int at = lastSeparatorIn(source);
  // Position 0 counts like no separator, so /name gives an empty directory, while dirWithSlash
  // gives / for it.
  return at < 1 ? QNTastr() : fromBytes(source.text(), at);
}

QNTastr QNTastr::dirWithSlash(const QNTastrc& path) {
  const QNTastrc source(path.text());
  const int at = lastSeparatorIn(source);
  return at < 0 ? QNTastr() : fromBytes(source.text(), at + 1);
}

QNTastr QNTastr::fileNameOf(const QNTastrc& path, bool withExtension) {
  const QNTastrc source(path.text());
  const QNTastrc name(source.text() + lastSeparatorIn(source) + 1);
  if (withExtension) return QNTastr(name);
  const int dot = name.findLastOf(".", -1);
  // A dot in first place does not begin an extension: .profile stays whole, and a.tar.gz becomes
  // a.tar.
  return dot < 1 ? QNTastr(name) : fromBytes(name.text(), dot);
}

QNTastr QNTastr::extensionOf(const QNTastrc& path) {
  const QNTastrc source(path.text());
  const int length = source.length();
  if (length < 2 || source.text()[length - 1] == '.') return QNTastr();
  const int dot = source.findLastOf(".", -1);
  // A separator behind the last dot means that the dot belongs to a directory, as in dir.d/file.
  // Otherwise the result includes the dot, such as .gz.
  if (dot < 1 || source.findFirstOf("/\\", dot) >= 0) return QNTastr();
  return fromBytes(source.text() + dot, length - dot);
}

QNTastr QNTastr::ansiToUtf8(const QNTastrc& s) {
  std::string out;
  out.reserve(static_cast<size_t>(s.length()) * 2);
  for (int i = 0; i < s.length(); ++i) {
    const auto c = static_cast<unsigned char>(s.text()[i]);
    // Bytes from 160 up equal their code points, so only 128 to 159 go through the table.
    appendUtf8(out, c >= 128 && c < 160 ? kCp1252High[c - 128] : c);
  }
  return fromBytes(out.data(), static_cast<int64_t>(out.size()));
}

QNTastr QNTastr::umlautsToAscii(const QNTastrc& s) {
  std::string out;
  // Each replacement adds one character; the 8 spare ones are only a first guess and the string
  // grows when needed.
  out.reserve(static_cast<size_t>(s.length()) + 8);
  for (int i = 0; i < s.length(); ++i) {
    const char* replacement = umlautReplacement(static_cast<unsigned char>(s.text()[i]));
    if (replacement != nullptr) {
      out += replacement;
    } else {
      out += s.text()[i];
    }
  }
  return fromBytes(out.data(), static_cast<int64_t>(out.size()));
}

QNTastr QNTastr::fromTextBreaks(const QNTastrc& text, const QNTastrc& lineBreak) {
  std::string out;
  for (int i = 0; i < text.length() && text.text()[i] != 0; ++i) {
    const auto c = static_cast<unsigned char>(text.text()[i]);
    // A carriage return matches no branch and is dropped, so a CR LF pair yields a single
    // lineBreak.
    if (c >= 32 && c <= 127) {
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += ' ';
    } else if (c == '\n') {
      out.append(lineBreak.text(), static_cast<size_t>(lineBreak.length()));
    }
  }
  return fromBytes(out.data(), static_cast<int64_t>(out.size()));
}
