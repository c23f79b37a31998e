// Converts UTF-8 text to DOS (code page 437). A character without a DOS form is
// written as replacement (status -1) or, with replacement 0, stops the conversion with
// kCharsetNoForm. Not for ANSI, which QNTutf8ToAnsi produces.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTutf8ToDOS : public QNTstrConverter {
 public:
  QNTutf8ToDOS() : QNTstrConverter(300) {}
  int convert(const char* text, char replacement);
};
