// Where QNTxmlParser puts the text that stands before a token: the characters
// between two tags, or an attribute list. The parser clears the sink when a token
// starts, adds the text in one or more pieces and finishes it with add(nullptr, 0).
#pragma once

#include <cstdint>

class QNTxmlData {
 public:
  virtual ~QNTxmlData() = default;
  // length characters at data; a null data finishes the text.
  virtual void add(const char* data, int32_t length) = 0;
  virtual void clear() {}
};
