/*
 * Encodes byte by byte into the inherited buffer, which is sized beforehand for three output bytes
 * per input byte. A multi-byte character therefore becomes one %XX group for each of its bytes.
 */
#include "QNFTlib/text/QNTextCharsToURL.h"

#include <cstring>

namespace {

// Compares with fixed ASCII ranges, so the locale cannot let other letters through as isalnum
// could.
bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

int QNTextCharsToURL::convert(const char* text) {
  // Emptied first, so that an empty text leaves an empty result.
  buffer_[0] = 0;
  if (text == nullptr) return nullText();
  if (*text == 0) return 0;
  const size_t need = 3 * std::strlen(text) + 1;
  ensure(need, need);
  char* out = buffer_;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if (isUnreserved(c) || (c == '/' && !escapeSlash)) {
      *out++ = static_cast<char>(c);
    } else if (c == ' ' && spaceAsPlus) {
      *out++ = '+';
    } else {
      *out++ = '%';
      *out++ = kHex[c >> 4];
      *out++ = kHex[c & 15];
    }
  }
  *out = 0;
  return 0;
}
