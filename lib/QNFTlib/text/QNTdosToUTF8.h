// Converts DOS text (code page 437) to UTF-8. Status 1 when a byte of 128 or more
// occurred, else 0. Not for ANSI text, which QNTansiToUTF8 converts.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTdosToUTF8 : public QNTstrConverter {
 public:
  QNTdosToUTF8() : QNTstrConverter(300) {}
  int convert(const char* text);
};
