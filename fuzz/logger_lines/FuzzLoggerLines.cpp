// Any datagram text taken as a log line by the collector's store, arriving by UDP or
// over the TCP link: parsing, echo and the dump commands never crash or hang, and a
// line is stored as it came unless it is an obeyed command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "QNFTlib/print/QNToutStreamMem.h"
#include "app/logger/store/DumpJobs.h"
#include "app/logger/store/MyLogger.h"
#include "platform/board/Board.h"

namespace {
char gRoot[] = "/tmp/fuzz-logger-XXXXXX";

void removeRoot() { std::filesystem::remove_all(gRoot); }

// Dumps that the input asks for land in a private unit root, removed at the end.
bool setUp() {
  char* root = gRoot;
  if (mkdtemp(root) == nullptr) std::abort();
  std::atexit(removeRoot);
  for (const char* dir : {"/tmp", "/flash", "/flash/conf"}) {
    const std::string path = std::string(root) + dir;
    if (mkdir(path.c_str(), 0700) != 0) std::abort();
  }
  platform::setUnitRoot(root);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size > 2000) return 0;
  QNToutStreamMem out;
  MyLogger store(&out);
  const QNTstr line(reinterpret_cast<const char*>(data), static_cast<int>(size));
  for (QNTlogger::Origin origin : {QNTlogger::Origin::tcp, QNTlogger::Origin::udp}) {
    const int before = store.entryCount();
    store.addLine(line, origin);
    store.dumpJobs().waitAll();
    if (origin == QNTlogger::Origin::tcp && store.entryCount() > before &&
        !store.entry(before).text.equals(line))
      std::abort();
  }
  store.reprint(5, true);
  return 0;
}
