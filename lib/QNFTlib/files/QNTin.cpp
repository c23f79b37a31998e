/*
 * Builds block and line reads on getc(), so a source that supplies single bytes gets both, and
 * refuses peeking unless a source overrides it.
 */
#include "QNFTlib/files/QNTin.h"

#include "QNFTlib/files/QNTfileErrors.h"

int QNTin::peek() { return QNNfileError::kNotSupported; }

int QNTin::read(void* buf, int n) {
  if (n == 0) return 0;
  if (n < 0 || buf == nullptr) return QNNfileError::kBadArgument;
  auto* out = static_cast<unsigned char*>(buf);
  for (int count = 0; count < n; ++count) {
    const int c = getc();
    // The end of input yields the bytes read so far, possibly 0; other codes replace the count.
    if (c == QNNfileError::kEndOfInput) return count;
    if (c < 0) return c;
    out[count] = static_cast<unsigned char>(c);
  }
  return n;
}

int QNTin::gets(char* buf, int size) {
  if (buf == nullptr) return QNNfileError::kBadArgument;
  if (size < 2) {
    if (size > 0) buf[0] = '\0';
    return QNNfileError::kBadArgument;
  }
  int count = 0;
  // One byte is kept for the NUL. With size 5 the line "abcdef" comes as "abcd", then "ef".
  while (count < size - 1) {
    const int c = getc();
    if (c < 0) {
      buf[count] = '\0';
      return c;
    }
    if (c == '\n' || c == '\0') break;
    buf[count++] = static_cast<char>(c);
  }
  buf[count] = '\0';
  return count;
}
