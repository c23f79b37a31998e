// Floating-point output of QNTprint: the two conversion rules and the float fields.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QNFTlib/print/QNTprint.h"

namespace {

std::atomic<QNTprint::DoubleRule> gDoubleRule{QNTprint::DoubleRule::printfRule};

// Room for any double in 'f' form at the highest precision.
constexpr int kDoubleText = 350;
constexpr int kMaxFloatPrecision = 30;

// Only the floating-point conversions: any other letter would make printf read the
// double as something else.
char conversionLetter(int32_t letter) {
  switch (letter) {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return static_cast<char>(letter);
    default: return 'g';
  }
}

// The text of "%.*<letter>" for v at the given precision, as printf writes it, into
// text (room for kDoubleText characters and a NUL); returns its length. std::to_chars
// promises printf's text for the 'f', 'e' and 'g' forms and converts several times
// faster; the hexadecimal form ('a') keeps printf, which writes the "0x" that
// to_chars leaves out.
int convertDouble(char* text, double v, char letter, int precision) {
  const bool upper = letter >= 'A' && letter <= 'Z';
  std::chars_format form = std::chars_format::general;
  switch (upper ? letter - 'A' + 'a' : letter) {
    case 'f': form = std::chars_format::fixed; break;
    case 'e': form = std::chars_format::scientific; break;
    case 'g': break;
    default: return std::snprintf(text, kDoubleText, upper ? "%.*A" : "%.*a", precision, v);
  }
  const auto [end, ec] = std::to_chars(text, text + kDoubleText - 1, v, form, precision);
  if (ec != std::errc{}) return std::snprintf(text, kDoubleText, "%.*g", precision, v);
  *end = 0;
  const int length = static_cast<int>(end - text);
  if (upper) {
    for (char* p = text; p != end; ++p) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
  }
  return length;
}

}  // namespace

void QNTprint::setDoubleRule(DoubleRule rule) { gDoubleRule = rule; }

QNTprint::DoubleRule QNTprint::doubleRule() { return gDoubleRule; }

QNTprint& QNTprint::setFloatFormat(int precision, char letter, int decimalPoint) {
  QNTprintFormat& f = changeFormat();
  f.floatPrecision = precision;
  f.floatLetter = static_cast<unsigned char>(letter);
  f.decimalPoint = decimalPoint;
  return *this;
}

QNTprint& QNTprint::setFloatWidth(int16_t width, int precision, char letter) {
  changeFormat().width = width;
  return setFloatFormat(precision, letter, QNTprintFormat::kDecimalPoint);
}

QNTprint& QNTprint::operator<<(double v) {
  if (gDoubleRule == DoubleRule::significantDigitsRule) {
    printDoubleDigits(v);
  } else {
    printDoublePrintf(v);
  }
  endItem();
  return *this;
}

void QNTprint::printDoublePrintf(double v) {
  char text[kDoubleText + 2];
  char* body = text + 1;  // text[0] takes the sign character
  const int precision = std::clamp(format_.floatPrecision, 0, kMaxFloatPrecision);
  int length = convertDouble(body, v, conversionLetter(format_.floatLetter), precision);
  const int32_t point = format_.decimalPoint;
  if (point != '.' && point > 0 && point < 256) {
    if (char* dot = static_cast<char*>(std::memchr(body, '.', static_cast<size_t>(length)))) {
      *dot = static_cast<char>(point);
    }
  }
  // A NaN and a negative zero carry no sign character: "-0" needs none.
  if (format_.sign != 0 && !std::isnan(v) && !std::signbit(v)) {
    *--body = format_.sign;
    ++length;
  }
  printText(body, length);
}

void QNTprint::printDoubleDigits(double v) {
  constexpr int kFewest = 10;
  constexpr int kMost = 24;
  const int precision = format_.precision;
  const int digits = precision <= kFewest - 1 ? kFewest : precision > kMost ? kMost - 1 : precision;
  char text[64];
  int n = digits;
  gcvt(v, n, text);
  while (static_cast<int>(std::strlen(text)) > digits && n > 1) gcvt(v, --n, text);
  printText(text, static_cast<int>(std::strlen(text)));
}
