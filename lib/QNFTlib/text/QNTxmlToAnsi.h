// Decodes the named character entities of HTML 4.01 (and &apos;) in a text into ANSI
// bytes. Numeric character references are not decoded: they are an error, as is a
// malformed or unknown entity without replacement character, which empties the whole
// result. Not for escaping, which QNTansiToXml does.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTxmlToAnsi : public QNTstrConverter {
 public:
  QNTxmlToAnsi() : QNTstrConverter(200) {}
  [[nodiscard]] int convert(const char* text, char replacement);
};
