// Received RTP packets: the parser and every reader behind it stay inside the packet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QNFTlib/net/QNTrtpHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // An exact-size copy, so that a read past the packet is seen by the sanitizer.
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(packet.get(), data, size);
  QNTrtpHeader h;
  int length = h.parse(packet.get(), static_cast<int>(size));
  if (length > static_cast<int>(size)) __builtin_trap();
  const uint8_t* extension = nullptr;
  int bytes = h.extension(&extension);
  if (bytes > 0 && (extension < packet.get() || extension + bytes > packet.get() + size))
    __builtin_trap();
  h.payloadHeaderLength();
  h.payloadHeaderLengthFor(7);
  h.seqDistance(static_cast<uint16_t>(size));
  return 0;
}
