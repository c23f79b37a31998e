/*
 * Converts between signed stream numbers and multicast addresses by testing and setting bit fields
 * of host-order words. isStream and fromNumber share one block test, while kind and numberOf look
 * at other bits and can accept addresses which that test refuses.
 */
#include "QNFTlib/tessline/QNTtlStreamAddr.h"

namespace {
constexpr uint32_t kGroupBits = 0xEFC00000u;

bool blockBitsValid(uint32_t value) {
  const uint32_t block = value & 0xF0000u;
  return (value & 0x8000u) == 0 &&
         (block == 0x00000 || block == 0x10000 || block == 0x30000 || block == 0x40000);
}
}  // namespace

int QNTtlStreamAddr::isStream(uint32_t address) {
  return (address & kGroupBits) == kGroupBits && blockBitsValid(address) ? 1 : 0;
}

int QNTtlStreamAddr::kind(uint32_t address) {
  if ((address & kGroupBits) != kGroupBits) return -1;
  const uint32_t bits = address & 0x18000u;
  if (bits == 0) return 0;
  return bits == 0x10000u ? 65536 : -1;
}

// Number -5 with block 0 becomes 0x10005 and gives 0xEFC10005, which is 239.193.0.5.
int QNTtlStreamAddr::fromNumber(uint32_t& out, int number, uint32_t block) {
  if (number < 0) {
    if (block != 0 || number < -0xFFFF) return 0;
    block = 0x10000;
    number = -number;
  }
  const uint32_t value = static_cast<uint32_t>(number) | block;
  // Bits above the block field would leave the multicast range once the group is added.
  if ((value & 0xFFF00000u) != 0 || !blockBitsValid(value)) return 0;
  out = value | kGroupBits;
  return 1;
}

int QNTtlStreamAddr::numberOf(uint32_t address) {
  const int low = static_cast<int>(address & 0x1FFFFu);
  return low < 65536 ? low : -static_cast<int>(address & 0xFFFFu);
}
