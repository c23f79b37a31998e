/*
 * Builds the escaped text in one pass, growing the inherited buffer on the way because one byte
 * can become a whole entity. Bytes that may have an entity are turned into a code point and looked
 * up in the entity table; mode matters just for the entry flagged notHtml.
 */
#include "QNFTlib/text/QNTansiToXml.h"

#include <cstdio>
#include <cstring>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTentityTable.h"

namespace {

// No single input byte writes more than this ("&thetasym;" is the longest).
constexpr size_t kFreeBytes = 20;
constexpr char kLineBreak[] = "<BR>\r\n";

}  // namespace

int QNTansiToXml::convert(const char* text) {
  buffer_[0] = 0;
  if (text == nullptr || *text == 0) return 0;
  int status = 0;
  size_t n = 0;
  bool afterCR = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Tested before each byte, so the writes below need no check; a byte writes at most 10
    // characters, which leaves room for the final NUL.
    if (size_ - n < kFreeBytes) grow();
    const unsigned char c = *p;
    // CR LF gives one break: the LF after a CR falls through to the control-character test and is
    // dropped.
    const bool lineBreak = c == '\r' || (c == '\n' && !afterCR);
    afterCR = c == '\r';
    if (lineBreak) {
      std::memcpy(buffer_ + n, kLineBreak, sizeof kLineBreak - 1);
      n += sizeof kLineBreak - 1;
      continue;
    }
    if (c < 32) continue;
    // Below 128 only these five have entities (and the code point is the byte).
    if (c < 128 && c != '"' && c != '&' && c != '\'' && c != '<' && c != '>') {
      buffer_[n++] = static_cast<char>(c);
      continue;
    }
    const int codePoint = static_cast<int>(QNNcodeTables::ansiCodePoint(c));
    const QNTentity* entity = QNFentityByCode(codePoint);
    if (entity == nullptr || (entity->notHtml && mode == 2)) {
      buffer_[n++] = static_cast<char>(c);
    } else if (entity->notHtml && mode == 1) {
      n += std::snprintf(buffer_ + n, size_ - n, "%%%02X", codePoint);
    } else {
      const size_t length = std::strlen(entity->name);
      buffer_[n++] = '&';
      std::memcpy(buffer_ + n, entity->name, length);
      n += length;
      status = 1;
    }
  }
  buffer_[n] = 0;
  return status;
}
