/*
 * Both text routines send each character through putc, so the CR rule and count_ apply in either
 * direction.
 */
#include "QNFTlib/print/QNToutDev.h"

#include <cstring>

int QNToutDev::putc(int c) {
  if (c == '\r') {
    lastWasCr_ = 1;
  } else {
    // For "\r\n" the flag is already set, so no second CR goes out.
    if (c == '\n' && crLf_ && !lastWasCr_) {
      std::fputc('\r', stream_);
      ++count_;
    }
    lastWasCr_ = 0;
  }
  std::fputc(c, stream_);
  ++count_;
  return 1;
}

int QNToutDev::puts(const char* text) {
  for (const char* p = text; *p; ++p) putc(*p);
  return 0;
}

int QNToutDev::flush(bool) {
  std::fflush(stream_);
  return 0;
}

int QNToutDev::putsReversed(const char* text) {
  for (size_t n = std::strlen(text); n > 0; --n) putc(text[n - 1]);
  return 0;
}
