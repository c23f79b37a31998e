// A packet-log segment image as a foreign writer may leave it: any header and records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QNFTlib/tessline/QNTvknPacketLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly size bytes, so that any read past the image is caught.
  std::vector<uint8_t> image(data, data + size);
  QNTvknPacketLog log;
  if (log.useHeader(image.data(), image.size()) != 1) return 0;
  if (log.usedSize() > image.size()) std::abort();
  int i = -1;
  QNTvknPacketLog::Diff d{};
  for (uint32_t steps = 0; log.nextDiff(i, d); ++steps) {
    if (steps > log.count()) std::abort();
  }
  QNTvector2<QNTvknPacketLog::Call> calls = log.calls();
  for (int c = 0; c < calls.count(); ++c) {
    QNTvector2<QNTvknPacketLog::Diff> diffs = log.diffs(*calls.at(c));
    QNTvknPacketLog::summary(diffs);
    QNTvknPacketLog::histogram(diffs, 7);
  }
  return 0;
}
