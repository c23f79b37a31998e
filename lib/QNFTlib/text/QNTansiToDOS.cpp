/*
 * Looks each byte of 128 or more up in the ANSI-to-DOS table and copies the rest, writing one
 * output byte per input byte into the inherited buffer until the NUL or an unreplaced miss.
 */
#include "QNFTlib/text/QNTansiToDOS.h"

#include <cstring>

#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTtextErrors.h"

int QNTansiToDOS::convert(const char* text, char replacement) {
  if (text == nullptr) return nullText();
  const size_t need = std::strlen(text) + 4;
  ensure(need, need);
  int status = kCharsetUnchanged;
  char* out = buffer_;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const int dos = *p < 128 ? *p : QNNcodeTables::kAnsiToDos[*p - 128];
    // Zero can mark a missing form because the loop ends before a NUL is translated.
    if (dos != 0) {
      *out++ = static_cast<char>(dos);
      continue;
    }
    status = kCharsetNoForm;
    if (replacement == 0) break;
    *out++ = replacement;
  }
  *out = 0;
  return status;
}
