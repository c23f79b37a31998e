// Percent-encodes a text for a URL: A-Z, a-z, 0-9, '-', '.', '_', '~' and '/' stay,
// every other byte becomes %XX (upper-case hexadecimal). Always returns 0 for a text.
// Not for decoding, which QNTurlToExtChars does.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTextCharsToURL : public QNTstrConverter {
 public:
  QNTextCharsToURL() : QNTstrConverter(200) {}
  int convert(const char* text);

  bool spaceAsPlus = false;  // a space becomes '+' instead of %20
  bool escapeSlash = false;  // '/' becomes %2F
};
