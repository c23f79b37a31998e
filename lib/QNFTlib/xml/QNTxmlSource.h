// A source of characters for QNTxmlParser, handed out in chunks. Every chunk ends
// with a carriage return, a blank, a tab, a line feed or ">", so that no tag name is
// split between two chunks. Not a general stream: the parser is its only reader.
#pragma once

#include <cstdint>

struct QNTxmlChunk {
  const char* text = nullptr;
  // Above 0: the characters at text; 0: the end of the input; below 0: the source's
  // error code (QNTxmlErrors.h), and text means nothing.
  int32_t length = 0;
};

class QNTxmlSource {
 public:
  virtual ~QNTxmlSource() = default;
  virtual QNTxmlChunk next() = 0;

  // Whether c may end a chunk.
  static bool endsChunk(char c) {
    return c == '\r' || c == ' ' || c == '\t' || c == '\n' || c == '>';
  }
};
