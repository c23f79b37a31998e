/*
 * Two loops that pass ASCII through and leave other characters to a mapping function from the
 * caller, so a converter supplies just its code page. Neither checks the room left in out.
 */
#include "QNFTlib/text/QNTconvertLoops.h"

#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTutf8.h"

namespace QNNconvertLoops {

int bytesToUtf8(const char* text, char* out, uint32_t (*codePoint)(unsigned char)) {
  int status = kCharsetUnchanged;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 128) {
      *out++ = static_cast<char>(*p);
      continue;
    }
    out += QNFputUtf8(out, codePoint(*p));
    status = kCharsetConverted;
  }
  *out = 0;
  return status;
}

int utf8ToBytes(const char* text, char* out, char replacement, int (*byteOf)(uint32_t),
                int replacedStatus) {
  int status = kCharsetUnchanged;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p < 128) {
      *out++ = static_cast<char>(*p++);
      continue;
    }
    const QNTutf8Sequence seq = QNFdecodeUtf8(p);
    if (seq.status != 0) {
      // A broken sequence overrides even replacedStatus; what was converted before it stays and is
      // terminated.
      status = seq.status;
      break;
    }
    p += seq.length;
    // Raises the unchanged status alone, so a replacedStatus set earlier survives later characters
    // that have a form.
    if (status == kCharsetUnchanged) status = kCharsetConverted;
    const int byte = byteOf(seq.codePoint);
    if (byte >= 0) {
      *out++ = static_cast<char>(byte);
    } else if (replacement != 0) {
      *out++ = replacement;
      status = replacedStatus;
    } else {
      status = kCharsetNoForm;
      break;
    }
  }
  *out = 0;
  return status;
}

}  // namespace QNNconvertLoops
