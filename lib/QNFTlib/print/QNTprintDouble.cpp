// Floating-point output of QNTprint: the two conversion rules and the float fields.
#include <algorithm>
#include <atomic>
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
  return std::strchr("fFeEgGaA", letter) != nullptr && letter != 0 ? static_cast<char>(letter)
                                                                   : 'g';
}

}  // namespace

void QNTprint::setDoubleRule(DoubleRule rule) { gDoubleRule = rule; }

QNTprint::DoubleRule QNTprint::doubleRule() { return gDoubleRule; }

QNTprint& QNTprint::setFloatFormat(int precision, char letter, int decimalPoint) {
  format_.floatPrecision = precision;
  format_.floatLetter = static_cast<unsigned char>(letter);
  format_.decimalPoint = decimalPoint;
  return *this;
}

QNTprint& QNTprint::setFloatWidth(int16_t width, int precision, char letter) {
  format_.width = width;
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
  const char format[] = {'%', '.', '*', conversionLetter(format_.floatLetter), 0};
  const int precision = std::clamp(format_.floatPrecision, 0, kMaxFloatPrecision);
  std::snprintf(body, kDoubleText, format, precision, v);
  const int32_t point = format_.decimalPoint;
  if (point != '.' && point > 0 && point < 256) {
    if (char* dot = std::strchr(body, '.')) *dot = static_cast<char>(point);
  }
  // A NaN and a negative zero carry no sign character: "-0" needs none.
  if (format_.sign != 0 && !std::isnan(v) && !std::signbit(v)) *--body = format_.sign;
  printText(body, static_cast<int>(std::strlen(body)));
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
