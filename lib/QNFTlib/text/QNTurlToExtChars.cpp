/*
 * Decodes percent-encoded text into a buffer of the input's length plus the NUL, which is enough
 * because a plain byte or a %XX group yields at most one output byte.
 */
#include "QNFTlib/text/QNTurlToExtChars.h"

#include <cstring>

#include "QNFTlib/text/QNTtextErrors.h"

namespace {

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int QNTurlToExtChars::convert(const char* text, char replacement) {
  buffer_[0] = 0;
  if (text == nullptr) return nullText();
  if (*text == 0) return 0;
  const size_t need = std::strlen(text) + 1;
  ensure(need, need);
  int status = 0;
  char* out = buffer_;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int byte = *p;
    if (byte == '%') {
      const int high = hexValue(p[1]);
      // The second digit is looked at only after a valid first one, so a '%' at the end does not
      // read past the NUL.
      const int low = high < 0 ? -1 : hexValue(p[2]);
      if (low < 0) {
        status = kCharsetNoForm;
        break;
      }
      // %E4 gives 14 * 16 + 4 = 228, which is kept: the limit of 32 to 127 applies to unescaped
      // bytes.
      p += 2;
      // A NUL inside the system's texts would cut them short, so %00 is refused.
      byte = high * 16 + low;
      if (byte == 0) byte = -1;
    } else if (byte < 32 || byte > 127) {
      byte = -1;
    } else if (byte == '+' && plusAsSpace) {
      byte = ' ';
    }
    if (byte < 0) {
      status = kCharsetNoForm;
      if (replacement == 0) break;
      byte = static_cast<unsigned char>(replacement);
    }
    *out++ = static_cast<char>(byte);
  }
  *out = 0;
  return status;
}
