/*
 * Appends the pieces to a string; the finishing call, with its null data, adds nothing.
 */
#include "QNFTlib/xml/QNTxmlDtaStr.h"

void QNTxmlDtaStr::add(const char* data, int32_t length) {
  if (data != nullptr && length > 0) text_.appendText(data, length);
}

QNTastr QNFxmlTextOrEmpty(const QNTxmlDtaStr& sink) {
  const QNTastr& text = sink.text();
  // Text with any other character is returned whole, including the blanks around it.
  return text.findFirstNotOf(" \t\r\n") < 0 ? QNTastr() : text;
}
