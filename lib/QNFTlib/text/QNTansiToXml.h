// Escapes an ANSI text for an HTML page: characters HTML 4.01 names become entities,
// line breaks become "<BR>\r\n", other control characters are dropped. Status 1
// when an entity was written. The apostrophe follows mode: 2 writes it as it is, 1 as
// %27, any other value as &apos;. Not for decoding, which QNTxmlToAnsi does.
#pragma once

#include "QNFTlib/text/QNTstrConverter.h"

class QNTansiToXml : public QNTstrConverter {
 public:
  QNTansiToXml() : QNTstrConverter(300) {}
  int convert(const char* text);

  int mode = 0;
};
