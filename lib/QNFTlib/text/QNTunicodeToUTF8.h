// Converts a wide-character text (one code point per wchar_t) to UTF-8. Status 0 when
// all characters were below 128, else 2 when the last one of 128 or more took two bytes
// and 1 when it took more. Values UTF-8 cannot carry (negative, surrogates, above
// U+10FFFF) are written as U+FFFD. Not for 8-bit code pages.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTunicodeToUTF8 : public QNTstrConverter {
 public:
  QNTunicodeToUTF8() : QNTstrConverter(200) {}
  int convert(const wchar_t* text);
};
