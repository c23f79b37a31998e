// The stream-list file as another program may leave it: any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QNFTlib/tessline/QNTtlStreamList.h"
#include "platform/board/Board.h"

namespace {
const std::string& listPath() {
  static const std::string path = [] {
    char root[] = "/tmp/fuzz-streamlist-XXXXXX";
    if (mkdtemp(root) == nullptr) std::abort();
    platform::setUnitRoot(root);
    return platform::unitPath("/list");
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(listPath().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  QNTtlStreamList list("/list");
  list.load(true);
  list.sort(true);
  for (int i = 0; i < list.count(); ++i) {
    if (list[i].number < -65535 || list[i].number > 65535 || list[i].name[0] == '\0') std::abort();
  }
  if (list.records()[list.count()].name[0] != '\0') std::abort();
  return 0;
}
