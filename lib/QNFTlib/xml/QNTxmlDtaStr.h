// A sink of XML text that collects it as a string, for short values such as the text
// of a simple element. The text ends at its first NUL byte, if it holds one.
#pragma once

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/xml/QNTxmlData.h"

class QNTxmlDtaStr : public QNTxmlData {
 public:
  void add(const char* data, int32_t length) override;
  void clear() override { text_.clear(); }

  const QNTastr& text() const { return text_; }

 private:
  QNTastr text_;
};

// The sink's text, or the empty text when it holds only blanks, tabs, carriage
// returns and line feeds (the layout between two tags).
QNTastr QNFxmlTextOrEmpty(const QNTxmlDtaStr& sink);
