/*
 * Appends the pieces to one byte array, whose size counts the closing NUL once the text is
 * finished.
 */
#include "QNFTlib/xml/QNTxmlDtaBuf.h"

void QNTxmlDtaBuf::add(const char* data, int32_t length) {
  if (data == nullptr) {
    const uint8_t nul = 0;
    text_.append(&nul, 1);
    return;
  }
  text_.append(data, length);
}
