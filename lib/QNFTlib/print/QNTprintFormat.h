// The per-printer format record: width, precision, radix, fill, letter case, sign, free
// flag bits, whether the format is kept after each item, and the floating-point
// precision, conversion letter and decimal point. Not the time or user formats:
// those live in the printer's user-data list.
#pragma once

#include <cstdint>

class QNTprintFormat {
 public:
  constexpr QNTprintFormat() = default;

  // The defaults; sticky is left as it is.
  constexpr void reset() {
    flags = 0;
    width = 0;
    precision = 0;
    radix = 0;
    fill = ' ';
    upper = false;
    sign = 0;
    floatPrecision = kFloatPrecision;
    floatLetter = kFloatLetter;
    decimalPoint = kDecimalPoint;
  }

  static constexpr int32_t kFloatPrecision = 6;
  static constexpr int32_t kFloatLetter = 'g';
  static constexpr int32_t kDecimalPoint = '.';

  uint32_t flags = 0;     // free bits for format extensions
  int16_t width = 0;      // > 0 right-aligned, < 0 left-aligned, 0 no padding
  int16_t precision = 0;  // numbers: minimum characters of sign plus digits, '0'-filled
  uint16_t radix = 0;     // 0 or 10 decimal, 2, 8, 16; anything else hexadecimal
  char fill = ' ';
  bool upper = false;   // hexadecimal letters A-F
  char sign = 0;        // '+' or ' ' before non-negative decimal numbers, 0 none
  bool sticky = false;  // keep the format after each item
  int32_t floatPrecision = kFloatPrecision;  // digits after the point ('f', 'e'), significant ('g')
  int32_t floatLetter = kFloatLetter;        // printf conversion letter of floating-point output
  int32_t decimalPoint = kDecimalPoint;      // replaces the point in floating-point output
};
