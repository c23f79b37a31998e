// Percent-decoding of outside text, and encoding then decoding any text gives it back.
#include <cstdint>
#include <cstring>
#include <string>

#include "QNFTlib/text/QNTextCharsToURL.h"
#include "QNFTlib/text/QNTurlToExtChars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  static QNTurlToExtChars decode;
  static QNTextCharsToURL encode;
  decode.plusAsSpace = size % 2 != 0;
  decode.convert(s, size % 3 ? '_' : 0);
  // A percent escape shrinks three characters to one, so decoded text cannot be longer than its
  // source.
  if (std::strlen(decode.result()) > std::strlen(s)) __builtin_trap();
  // Both directions must agree on the plus sign: a space written as '+' comes back only if the
  // decoder reads '+' as a space.
  encode.spaceAsPlus = decode.plusAsSpace;
  encode.escapeSlash = size % 5 == 0;
  encode.convert(s);
  if (decode.convert(encode.result(), 0) != 0 || std::strcmp(decode.result(), s) != 0) {
    __builtin_trap();
  }
  return 0;
}
