// An uploaded configuration archive is outside input: opening it, listing its entries
// and extracting them into memory (with the import's limit) and into files must take
// any bytes without reading or writing out of bounds, without hanging and without
// taking more memory than the limit allows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <string>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/zip/QNTunzipfile.h"
#include "platform/board/Board.h"

namespace {

constexpr uint64_t kLimit = 1 << 20;

struct Folder {
  Folder() {
    char path[] = "/tmp/fuzz-zip-XXXXXX";
    root = mkdtemp(path);
    platform::setUnitRoot(root);
    std::filesystem::create_directories(root + "/tmp/out");
  }
  ~Folder() { std::filesystem::remove_all(root); }
  std::string root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  FILE* f = std::fopen(platform::unitPath("/tmp/in.zip").c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  QNTunzipfile unzip;
  unzip.maxEntrySize = kLimit;
  if (unzip.open("/tmp/in.zip") != 0) return 0;
  QNTbyteArray bytes;
  QNTvector<QNTastr> names;
  for (int i = 0; i < unzip.entries().count() && i < 16; ++i) {
    (void)unzip.extract(unzip.entries().at(i)->name, bytes);
    if (static_cast<uint64_t>(bytes.length()) > kLimit) abort();
  }
  for (const char* name : {"dovuvez.conf", "interfaces", "buddies2.conf"})
    (void)unzip.extract(name, bytes);
  // Into files only for small archives: a file has no limit of its own.
  if (unzip.entries().count() <= 4) {
    for (int i = 0; i < unzip.entries().count(); ++i) names.add(QNTastr(i % 2 == 0 ? "a" : ""));
    uint64_t listed = 0;
    for (int i = 0; i < unzip.entries().count(); ++i) listed += unzip.entries().at(i)->size;
    if (listed <= kLimit) (void)unzip.extractAll(names, "/tmp/out");
  }
  return 0;
}
