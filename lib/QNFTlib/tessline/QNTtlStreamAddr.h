// The arithmetic between Tessline stream numbers and their IPv4 multicast group
// addresses (host order): 239.192.x.y carries stream x * 256 + y, 239.193.x.y stream
// -(x * 256 + y). Not a parser of address texts.
#pragma once

#include <cstdint>

class QNTtlStreamAddr {
 public:
  // The block test of the routing side: the 0xEFC00000 bits set, bit 15 clear and bits
  // 16 to 19 one of 0, 1, 3 or 4. 1 or 0.
  static int isStream(uint32_t address);
  // -1, 0 (bits 15 and 16 clear) or 65536 (only bit 16 set).
  static int kind(uint32_t address);
  // The group address of a number within a block; a negative number stands for block
  // 0x10000 and is allowed only with block 0. 1 with out set, else 0.
  static int fromNumber(uint32_t& out, int number, uint32_t block);

  // The stream list's own model: any address of 239.192.0.0/15 is a stream, numbered
  // 0..65535 in 239.192 and 0..-65535 in 239.193.
  static bool inStreamRange(uint32_t address) { return (address & 0xFFFE0000u) == 0xEFC00000u; }
  static int numberOf(uint32_t address);
};
