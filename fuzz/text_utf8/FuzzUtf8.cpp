// UTF-8 decoding of outside text: the converters to ANSI and DOS and the encoding
// checks must agree on what is valid and never write more than they read.
#include <cstdint>
#include <cstring>
#include <string>

#include "QNFTlib/text/QNTencodingChecks.h"
#include "QNFTlib/text/QNTlegacyToUTF8.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTutf8ToAnsi.h"
#include "QNFTlib/text/QNTutf8ToDOS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  const size_t length = std::strlen(s);
  static QNTutf8ToAnsi ansi;
  static QNTutf8ToDOS dos;
  const int a = ansi.convert(s, '?');
  const int d = dos.convert(s, 0);
  if (std::strlen(ansi.result()) > length || std::strlen(dos.result()) > length) __builtin_trap();
  const bool valid = QNFutf8Level(s) >= 0;
  const bool decoded = a != kCharsetShortSequence && a != kCharsetBadLead;
  if (valid != decoded) __builtin_trap();
  if (valid != (QNFutf8Fit(s) >= 0)) __builtin_trap();
  if (!valid && (d == 0 || d == 1)) __builtin_trap();
  QNFguessCharset(s);
  QNTlegacyToUTF8 legacy;
  if (legacy.process(s) == 1 && QNFutf8Level(legacy.result()) < 0) __builtin_trap();
  return 0;
}
