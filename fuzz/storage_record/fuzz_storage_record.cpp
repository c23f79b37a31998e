// dovuvez.conf as outside input: arbitrary bytes as the record file read at start-up
// (short files completed from the factory settings), and as the parts of an import,
// which are checked and either refused whole or written. The record in memory is always
// a whole one; a refused import leaves the files as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <string>

#include "QNFTlib/containers/QNTbyteArray.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "platform/board/Board.h"
#include "storage/store/MyStore.h"

namespace {

struct Folder {
  Folder() {
    char path[] = "/tmp/fuzz-record-XXXXXX";
    root = mkdtemp(path);
    platform::setUnitRoot(root);
    std::filesystem::create_directories(root + "/flash/conf");
    std::filesystem::create_directories(root + "/etc/network");
    QNFptinit("PT-Main");
  }
  ~Folder() { std::filesystem::remove_all(root); }
  std::string root;
};

void write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(platform::unitPath(path).c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string read(const std::string& path) {
  FILE* f = std::fopen(platform::unitPath(path).c_str(), "rb");
  if (f == nullptr) return "(none)";
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  static IPClogger log("Fuzz");
  std::filesystem::remove_all(folder.root + "/flash/conf");
  std::filesystem::create_directories(folder.root + "/flash/conf");
  write("/flash/conf/dovuvez.conf", data, size);
  MyStore store(MyStore::kConfigFolder, nullptr, log);
  store.readConfig();
  // Whatever the file held, the record is a current one.
  if (store.record().version() != ConfigRecord::kVersion) __builtin_trap();

  // The same bytes as the record part and as the network part of an import.
  const std::string record = read("/flash/conf/dovuvez.conf");
  const std::string interfaces = read("/flash/conf/interfaces");
  QNTbyteArray part, none;
  part.append(data, static_cast<int>(size));
  store.applyImported(none, part, none);
  const std::string after = read("/flash/conf/dovuvez.conf");
  if (after != record && after != std::string(reinterpret_cast<const char*>(data), size))
    __builtin_trap();
  store.applyImported(none, none, part);
  return 0;
}
