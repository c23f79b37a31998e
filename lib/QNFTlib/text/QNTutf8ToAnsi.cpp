/*
 * Converts by handing the shared utf8ToBytes loop a function that maps one code point to its ANSI
 * byte.
 */
#include "QNFTlib/text/QNTutf8ToAnsi.h"

#include <cstring>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTconvertLoops.h"
#include "QNFTlib/text/QNTtextErrors.h"

namespace {

int ansiByteOf(uint32_t codePoint) {
  // Windows-1252 equals Unicode here; its bytes 128 to 159 differ, so U+20AC, for instance, needs
  // the table.
  if (codePoint < 128 || (codePoint >= 160 && codePoint <= 255)) {
    return static_cast<int>(codePoint);
  }
  return QNNcodeTables::ansiTableByteOf(codePoint);
}

}  // namespace

int QNTutf8ToAnsi::convert(const char* text, char replacement) {
  if (text == nullptr) return nullText();
  const size_t length = std::strlen(text);
  ensure(length + 4, 2 * length + 4);
  return QNNconvertLoops::utf8ToBytes(text, buffer_, replacement, ansiByteOf, kCharsetNoForm);
}
