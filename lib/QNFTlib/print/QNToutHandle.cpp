/*
 * Forwards to the caller's stream, if there is one; CR is added by putc alone, so puts goes
 * through it only when crlf is set.
 */
#include "QNFTlib/print/QNToutHandle.h"

#include "QNFTlib/print/QNTprintErrors.h"

int QNToutHandle::putc(int c) {
  if (stream == nullptr) return 0;
  if (crlf && c == '\n') std::fputc('\r', stream);
  std::fputc(c, stream);
  return 1;
}

int QNToutHandle::write(const void* data, int n) {
  if (stream == nullptr) return QNNprintCode::kOutNotOpen;
  if (data != nullptr && n > 0) std::fwrite(data, 1, static_cast<size_t>(n), stream);
  return 0;
}

int QNToutHandle::puts(const char* text) {
  if (stream == nullptr) return QNNprintCode::kOutNotOpen;
  if (text == nullptr) return 0;
  if (!crlf) {
    std::fputs(text, stream);
    return 0;
  }
  // Byte 0xE9 is passed as -23, and fputc's conversion to unsigned char writes 0xE9 again.
  for (; *text != 0; ++text) putc(static_cast<signed char>(*text));
  return 0;
}

int QNToutHandle::flush(bool) {
  if (stream == nullptr) return QNNprintCode::kOutNotOpen;
  std::fflush(stream);
  return 0;
}
