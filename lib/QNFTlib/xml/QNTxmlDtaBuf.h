// A sink of XML text that collects the bytes as they stand (a NUL byte after the
// last piece when the text is finished), for parts that may be long, such as base64
// sections. The text is handed out as a byte array.
#pragma once

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/xml/QNTxmlData.h"

class QNTxmlDtaBuf : public QNTxmlData {
 public:
  void add(const char* data, int32_t length) override;
  void clear() override { text_.resize(0); }

  QNTbyteArray& text() { return text_; }
  // The characters, NUL-terminated once the text is finished; null while empty.
  char* chars() const { return reinterpret_cast<char*>(text_.data()); }

 private:
  QNTbyteArray text_;
};
