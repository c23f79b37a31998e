// Entity decoding and escaping of outside text: escaping then decoding gives the text
// back wherever escaping keeps it (no control characters, no apostrophe mode).
#include <cstdint>
#include <cstring>
#include <string>

#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/text/QNTentityTable.h"
#include "QNFTlib/text/QNTxmlToAnsi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  static QNTxmlToAnsi decode;
  static QNTansiToXml encode;
  (void)decode.convert(s, size % 2 ? '?' : 0);
  if (std::strlen(decode.result()) > std::strlen(s)) __builtin_trap();
  QNFentityCode(s);
  encode.convert(s);
  bool printable = true;
  for (const char* p = s; *p; ++p) printable = printable && static_cast<unsigned char>(*p) >= 32;
  if (printable && decode.convert(encode.result(), 0) >= 0 &&
      std::strcmp(decode.result(), s) != 0) {
    __builtin_trap();
  }
  return 0;
}
