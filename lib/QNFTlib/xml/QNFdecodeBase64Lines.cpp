/*
 * Walks the text from line break to line break and appends the bytes of each decoded line to
 * target, with one decoder serving the whole call.
 */
#include "QNFTlib/xml/QNFdecodeBase64Lines.h"

#include <cstring>
#include <limits>

#include "QNFTlib/containers/QNTbase64Dec.h"

namespace {

bool onlyBlanks(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != ' ' && p[i] != '\t') return false;
  }
  return true;
}

}  // namespace

int QNFdecodeBase64Lines(const char* text, QNTbyteArray& target) {
  target.resize(0);
  if (text == nullptr) return 1;
  QNTbase64Dec decoder(false);
  const char* p = text;
  while (*p != 0) {
    const size_t n = std::strcspn(p, "\r\n");
    if (n > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    if (!onlyBlanks(p, n)) {
      const int bytes = decoder.decodeToBuffer(p, static_cast<int>(n));
      // Bytes of the lines before the failing one stay in target.
      if (bytes < 0) return 0;
      target.append(decoder.buffer(), bytes);
    }
    p += n;
    // Steps over one break character: after the "\r" of "\r\n" the "\n" starts a line of length 0,
    // which onlyBlanks accepts.
    if (*p != 0) ++p;
  }
  return 1;
}
