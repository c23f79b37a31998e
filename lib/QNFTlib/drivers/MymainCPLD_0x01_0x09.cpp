/*
 * Creates the register-based link for the panel and writes its control byte through the same port
 * block, waiting on the same busy bit as the link.
 */
#include "QNFTlib/drivers/MymainCPLD_0x01_0x09.h"

#include "QNFTlib/drivers/CHbusyWait.h"
#include "QNFTlib/drivers/Myfplink_hss.h"
#include "platform/portio/PortIO.h"

CHfplinkR7* MymainCPLD_0x01_0x09::createFplink() {
  // The caller owns the new link, which is separate from this object.
  auto* link = new Myfplink_hss(port);
  link->identify();
  return link;
}

int MymainCPLD_0x01_0x09::writeControl(uint8_t byte) {
  if (int result = CHbusyWait::whileSet(static_cast<uint16_t>(port + 4), 0x80); result != 0)
    return result;
  platform::portIO().out8(static_cast<uint16_t>(port + 7), byte);
  return 0;
}
