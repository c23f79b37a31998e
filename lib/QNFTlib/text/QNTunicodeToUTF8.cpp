#include "QNFTlib/text/QNTunicodeToUTF8.h"

#include <cstdint>
#include <cwchar>

#include "QNFTlib/text/QNTutf8.h"

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code point written for a wide character: what UTF-8 cannot carry becomes U+FFFD.
uint32_t writable(wchar_t c) {
  const int64_t v = static_cast<int64_t>(c);
  if (v < 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return kReplacementCharacter;
  return static_cast<uint32_t>(v);
}

}  // namespace

int QNTunicodeToUTF8::convert(const wchar_t* text) {
  if (text == nullptr) return nullText();
  // Three bytes a character, and one more for each that needs four.
  size_t need = 1;
  for (const wchar_t* p = text; *p; ++p) need += writable(*p) >= 0x10000 ? 4 : 3;
  ensure(need, need);
  int status = 0;
  char* out = buffer_;
  for (const wchar_t* p = text; *p; ++p) {
    const int bytes = QNFputUtf8(out, writable(*p));
    out += bytes;
    if (bytes > 1) status = bytes == 2 ? 2 : 1;
  }
  *out = 0;
  return status;
}
