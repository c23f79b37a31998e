// Feeds arbitrary datagrams to the signalling message reader: load, then every getter
// for every tag the input names, in the order the input gives.
#include <cstddef>
#include <cstdint>

#include "app/telephony/base/CIpRvcpMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIpRvcpMessage message;
  if (!message.load(data, size)) return 0;
  if (message.length() != size) __builtin_trap();
  uint8_t small[8];
  uint8_t large[2048];
  for (size_t i = 16; i + 1 < size; i += 2) {
    const uint16_t tag = static_cast<uint16_t>((data[i] << 8) | data[i + 1]);
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    uint32_t length = 0;
    message.hasField(tag);
    message.getUlong(tag, &u32);
    message.getUint(tag, &u32);
    message.getInt(tag, &i32);
    message.getU16(tag, &u16);
    message.getU8(tag, &u8);
    message.getField(tag, small, &length, sizeof small);
    // A field found lies wholly inside the datagram.
    if (message.getField(tag, large, &length, sizeof large) && length + 20 > size) __builtin_trap();
  }
  message.type();
  return 0;
}
