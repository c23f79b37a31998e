/*
 * Wraps the base64 decoder for NUL-terminated text and reduces its error codes to two.
 */
#include "QNFTlib/http/QNFbase64decode.h"

#include <cstdint>
#include <cstring>

#include "QNFTlib/containers/QNTbase64Dec.h"
#include "QNFTlib/containers/QNTcontainersErrors.h"

int QNFbase64decode(const char* text, char* out) {
  if (text == nullptr || out == nullptr) return -1;
  QNTbase64Dec decoder(false);
  const int n =
      decoder.decode(text, static_cast<int>(std::strlen(text)), reinterpret_cast<uint8_t*>(out));
  // Null arguments keep their own code; other negative results become -2.
  if (n == kBase64NullArgument) return -1;
  return n < 0 ? -2 : n;
}
