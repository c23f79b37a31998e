// Decodes URL percent-encoding. Bytes outside 32 to 127 and %00 are refused: written
// as replacement (status kCharsetNoForm, the conversion goes on) or, with replacement
// 0, they stop the conversion; a '%' without two hexadecimal digits always stops it.
// Not for encoding, which QNTextCharsToURL does.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTurlToExtChars : public QNTstrConverter {
 public:
  QNTurlToExtChars() : QNTstrConverter(200) {}
  int convert(const char* text, char replacement);

  bool plusAsSpace = false;  // '+' decodes to a space
};
