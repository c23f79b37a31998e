// Received NTP datagrams: the reply check and the decoding of an accepted reply stay
// inside the datagram, and the decoded times are consistent with the stamps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QNFTlib/ntp/QNTntpQuerier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  std::unique_ptr<uint8_t[]> packet(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(packet.get(), data, size);
  // The transmit value the request carried: taken from the datagram's own originate
  // field when there is one, so that accepted replies are reached.
  uint64_t sent = 0;
  for (size_t i = 24; i < 32 && i < size; ++i) sent = sent << 8 | packet[i];
  const auto verdict = QNTntpQuerier::checkReply(packet.get(), static_cast<int>(size), 0x7F000001,
                                                 123, 0x7F000001, sent);
  if (verdict != QNTntpQuerier::Reply::accepted) return 0;
  if (size != QNTntpQuerier::kPacketSize) __builtin_trap();
  QNTntpQuerier::NtpResult result;
  QNTntpQuerier::decodeReply(packet.get(), 1000, 5000, result);
  if (result.roundTrip != 4000 || result.localTime != 3000) __builtin_trap();
  if (result.referenceId[4] != '\0') __builtin_trap();
  return 0;
}
