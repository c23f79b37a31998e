#include "app/telephony/engine/HardwareId.h"

#include "QNFTlib/net/QNTnetIfc.h"

namespace {

// QNTnetIfc gives the address with its first byte lowest.
uint64_t fromMac(uint64_t mac) {
  uint64_t id = 0;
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
