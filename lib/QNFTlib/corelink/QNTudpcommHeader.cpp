/*
 * Converts the packet header to and from eight bytes, one byte at a time, so the layout depends on
 * neither the host's byte order nor struct padding.
 */
#include "QNFTlib/corelink/QNTudpcommHeader.h"

namespace {

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void putU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t getU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

void QNTudpcommHeader::writeTo(uint8_t* at) const {
  at[0] = slot;
  at[1] = type;
  putU16(at + 2, sequence);
  putU16(at + 4, source);
  putU16(at + 6, destination);
}

QNTudpcommHeader QNTudpcommHeader::readFrom(const uint8_t* at) {
  QNTudpcommHeader h;
  h.slot = at[0];
  h.type = at[1];
  h.sequence = getU16(at + 2);
  h.source = getU16(at + 4);
  h.destination = getU16(at + 6);
  return h;
}
