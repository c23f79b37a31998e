/*
 * Reserves three UTF-8 bytes per DOS byte, plus the NUL, and runs the shared loop with the DOS
 * table as its mapping.
 */
#include "QNFTlib/text/QNTdosToUTF8.h"

#include <cstring>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTconvertLoops.h"

namespace {
// Needs a byte of 128 or more, which the loop's ASCII branch ensures.
uint32_t dosCodePoint(unsigned char byte) { return QNNcodeTables::kDos[byte - 128]; }
}  // namespace

int QNTdosToUTF8::convert(const char* text) {
  if (text == nullptr) return nullText();
  const size_t need = 3 * std::strlen(text) + 4;
  ensure(need, need);
  return QNNconvertLoops::bytesToUtf8(text, buffer_, dosCodePoint);
}
