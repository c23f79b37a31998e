// A text in memory as the source of an XML reading: the whole text is one chunk. The
// text is the caller's and must outlive the reading.
#pragma once

#include "QNFTlib/xml/QNTxmlSource.h"

class QNTxmlTextSrc : public QNTxmlSource {
 public:
  // A null text is the end of the input at once.
  explicit QNTxmlTextSrc(const char* text) : text_(text) {}

  // The text without its NUL, then the end of the input.
  QNTxmlChunk next() override;

 private:
  const char* text_;
};
