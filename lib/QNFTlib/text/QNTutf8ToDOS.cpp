/*
 * Converts through the shared utf8ToBytes loop with the DOS table, after sizing the buffer to the
 * input's length plus four bytes.
 */
#include "QNFTlib/text/QNTutf8ToDOS.h"

#include <cstring>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTconvertLoops.h"
#include "QNFTlib/text/QNTtextErrors.h"

int QNTutf8ToDOS::convert(const char* text, char replacement) {
  if (text == nullptr) return nullText();
  const size_t need = std::strlen(text) + 4;
  ensure(need, need);
  return QNNconvertLoops::utf8ToBytes(text, buffer_, replacement, QNNcodeTables::dosByteOf,
                                      kCharsetDosReplaced);
}
