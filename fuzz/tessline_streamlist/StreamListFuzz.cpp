// The stream-list file as another program may leave it: any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QNFTlib/tessline/QNTtlStreamList.h"
#include "platform/board/Board.h"

namespace {
// The run's own unit root, removed when the run ends.
struct Root {
  // mkdtemp writes the final name into its argument, hence the writable array. The unit root must
  // be set before unitPath builds the list's path beneath it.
  Root() {
    char name[] = "/tmp/fuzz-streamlist-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path = name;
    platform::setUnitRoot(path);
    list = platform::unitPath("/list");
  }
  ~Root() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
  std::string list;
};

// The root is made on the first call and kept until exit, so runs share one directory and each
// overwrites the same file.
const std::string& listPath() {
  static const Root root;
  return root.list;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(listPath().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  QNTtlStreamList list("/list");
  (void)list.load(true);
  list.sort(true);
  for (int i = 0; i < list.count(); ++i) {
    if (list[i].number < -65535 || list[i].number > 65535 || list[i].name[0] == '\0') std::abort();
  }
  // The record after the last entry ends the list with an empty name, so no entry may itself have
  // one.
  if (list.records()[list.count()].name[0] != '\0') std::abort();
  return 0;
}
