// Feeds arbitrary datagrams to the log link's classifier and parser, as the log server
// and a reader receive them.
#include <cstddef>
#include <cstdint>

#include "app/common/tracelog/TelephonyLogLink.h"

namespace {
class Link : public TelephonyLogLink {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Link link;
  const int length = static_cast<int>(size > 16384 ? 16384 : size);
  TelephonyLogLink::classify(data, length, TelephonyLogLink::kRequestCount,
                             TelephonyLogLink::kRequestWords);
  if (link.parseRequest(data, length) < TelephonyLogLink::kRequestCount &&
      link.length() > TelephonyLogLink::kDatagramSize)
    __builtin_trap();
  link.parseReply(data, length);
  return 0;
}
