// Converts UTF-8 text to ANSI (Windows-1252). A character without an ANSI form is
// written as replacement (status kCharsetNoForm, the conversion goes on) or, with
// replacement 0, stops the conversion. Not for DOS, which QNTutf8ToDOS produces.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTutf8ToAnsi : public QNTstrConverter {
 public:
  QNTutf8ToAnsi() : QNTstrConverter(300) {}
  int convert(const char* text, char replacement);
};
