/*
 * Splits 16- and 32-bit words into single command or data bytes, for links that define only the
 * byte operations. A failure ends the word there, so the panel may already hold its first bytes.
 */
#include "QNFTlib/drivers/CHfplinkR7.h"

int CHfplinkR7::command16(uint16_t word) {
  int result = command8(static_cast<uint8_t>(word));
  return result != 0 ? result : command8(static_cast<uint8_t>(word >> 8));
}

int CHfplinkR7::command32(uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (int result = command8(static_cast<uint8_t>(word >> shift)); result != 0) return result;
  }
  return 0;
}

int CHfplinkR7::data32(uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (int result = data8(static_cast<uint8_t>(word >> shift)); result != 0) return result;
  }
  return 0;
}
