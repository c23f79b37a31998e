// Any payload taken as a report of the call engine: it prints or not, never crashes or
// hangs, and what it prints holds no control character but the line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "app/shell/console/ShellReports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  QNToutStreamMem out;
  QNTprint printer(&out);
  (void)ShellReports::print(printer, data, static_cast<int>(size));
  for (const char* p = out.c_str(); *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if ((c < 0x20 && c != '\n') || c == 0x7F) abort();
  }
  return 0;
}
