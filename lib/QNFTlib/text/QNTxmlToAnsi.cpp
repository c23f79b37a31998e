#include "QNFTlib/text/QNTxmlToAnsi.h"

#include <cstring>

#include "QNFTlib/text/QNTentityTable.h"
#include "QNFTlib/text/QNTtextErrors.h"

namespace {

bool isNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The code point of a collected entity name, 0 when the table lacks it.
int lookupName(const char* name, size_t length) {
  char withSemicolon[kEntityMaxName + 2];
  std::memcpy(withSemicolon, name, length);
  withSemicolon[length] = ';';
  withSemicolon[length + 1] = 0;
  return QNFentityCode(withSemicolon);
}

}  // namespace

int QNTxmlToAnsi::convert(const char* text, char replacement) {
  if (text == nullptr) return nullText();
  const size_t need = std::strlen(text) + 1;
  ensure(need, need);
  int status = kCharsetUnchanged;
  char* out = buffer_;
  bool failed = false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p && !failed) {
    if (*p != '&') {
      *out++ = static_cast<char>(*p++);
      continue;
    }
    // A name longer than any entity's is an error whatever follows it, so collecting
    // stops there rather than running on through the text.
    const char* name = reinterpret_cast<const char*>(++p);
    size_t length = 0;
    while (isNameChar(*p) && length < kEntityMaxName) {
      ++p;
      ++length;
    }
    if (*p != ';' || length + 1 > kEntityMaxName) {
      failed = true;
      break;
    }
    ++p;
    const int code = lookupName(name, length);
    if (code >= 1 && code <= 255) {
      *out++ = static_cast<char>(code);
      if (code >= 128 && status == kCharsetUnchanged) status = kCharsetConverted;
    } else if (replacement != 0) {
      *out++ = replacement;
      status = kCharsetBadEntity;
    } else {
      failed = true;
    }
  }
  if (failed) {
    buffer_[0] = 0;
    return kCharsetBadEntity;
  }
  *out = 0;
  return status;
}
