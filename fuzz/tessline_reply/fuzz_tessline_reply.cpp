// Reply lines of the routing daemon: arbitrary bytes through the driver's line assembly
// and parseLine, as TLio reads them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QNFTlib/tessline/QNTtlDriverBase.h"

namespace {
class FuzzDriver : public QNTtlDriverBase {
 public:
  int sendLine(const char*) override { return 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The whole input as one line, as parseLine gets it from any caller.
  char line[2048];
  const size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
  std::memcpy(line, data, n);
  line[n] = 0;
  QNTtlReply reply;
  QNTtlDriverBase::parseLine(reply, line);
  // And as received bytes, line by line, with the reader's 200-character buffer.
  FuzzDriver driver;
  size_t at = 0;
  while (at < size) {
    int space = 0;
    char* into = driver.receiveSpace(space);
    if (into == nullptr) {
      driver.dropLine();
      continue;
    }
    const size_t chunk = size - at < static_cast<size_t>(space) ? size - at : space;
    std::memcpy(into, data + at, chunk);
    driver.commitReceived(static_cast<int>(chunk));
    at += chunk;
    char out[200];
    int length;
    while ((length = driver.nextLine(out, sizeof out)) != 0) {
      if (length < 0) {
        driver.dropLine();
        continue;
      }
      QNTtlDriverBase::parseLine(reply, out);
    }
  }
  return 0;
}
