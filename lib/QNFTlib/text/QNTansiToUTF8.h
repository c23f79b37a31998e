// Converts ANSI text (Windows-1252) to UTF-8. Status 1 when a byte of 128 or more
// occurred, else 0. Not for DOS text, which QNTdosToUTF8 converts.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTansiToUTF8 : public QNTstrConverter {
 public:
  QNTansiToUTF8() : QNTstrConverter(300) {}
  int convert(const char* text);
};
