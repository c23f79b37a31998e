// Translates ANSI text (Windows-1252) to DOS (code page 437) byte by byte. Status 0, or
// kCharsetNoForm when a byte had no DOS form (replaced, or the conversion stopped when
// replacement is 0). Not for UTF-8 input.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTansiToDOS : public QNTstrConverter {
 public:
  QNTansiToDOS() : QNTstrConverter(300) {}
  int convert(const char* text, char replacement);
};
