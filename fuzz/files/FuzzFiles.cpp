// Text files and path texts come from outside (configuration lists, uploads, command
// output): the line reader, the whole-file reader and the path parser must take any
// bytes without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "QNFTlib/files/QNTfilePath.h"
#include "QNFTlib/files/QNTfilein.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {

void readLines(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (f == nullptr) return;
  QNTfilein in(f);
  while (in.readLine() != nullptr) {}
  QNTastr all;
  (void)in.readAll(all);
  (void)in.seek(0);
  char buf[7];
  while (in.gets(buf, sizeof buf) >= 0) {}
}

void parsePath(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  QNTfilePath path(text.c_str());
  for (int n = -1; n <= path.componentCount(); ++n) {
    path.leading(n);
    path.trailing(n);
  }
  path.baseName();
  path.extension();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readLines(data, size);
  parsePath(data, size);
  return 0;
}
