/*
 * Reads the address of eth0 through QNTnetIfc, turns it into the 48-bit hardware id and derives
 * the request id from that; a zero address gives zero for both.
 */
#include "app/telephony/directory/HardwareId.h"

#include <cstring>

#include "QNFTlib/net/QNTnetIfc.h"

namespace {

// QNTnetIfc gives the address with its first byte lowest.
uint64_t fromMac(uint64_t mac) {
  uint64_t id = 0;
  // Each round moves the earlier bytes up: 00:11:22:33:44:55 arrives as 0x554433221100 and leaves
  // as 0x001122334455.
  for (int i = 0; i < 6; ++i) id = id << 8 | ((mac >> (8 * i)) & 0xFF);
  return id;
}

}  // namespace

uint64_t hardwareId() {
  QNTnetIfc ifc;
  return fromMac(ifc.getMac(kHardwareIdInterface));
}

uint64_t hardwareId(platform::NetControl& control) {
  QNTnetIfc ifc(control);
  return fromMac(ifc.getMac(kHardwareIdInterface));
}

uint32_t requestIdOf(uint64_t id) {
  uint8_t bytes[4];
  // Stores the low 32 bits highest byte first: 0x001122334455 gives the bytes 22 33 44 55, which a
  // little-endian machine reads back as 0x55443322.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(id >> (8 * (3 - i)));
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t hardwareRequestId() { return requestIdOf(hardwareId()); }

uint32_t hardwareRequestId(platform::NetControl& control) {
  return requestIdOf(hardwareId(control));
}
