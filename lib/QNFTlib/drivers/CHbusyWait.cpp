/*
 * Polls a port against a deadline fixed once, after a first read that spares a ready device the
 * clock.
 */
#include "QNFTlib/drivers/CHbusyWait.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "platform/portio/PortIO.h"

int CHbusyWait::whileSet(uint16_t port, uint8_t mask) {
  platform::PortIO& io = platform::portIO();
  if ((io.in8(port) & mask) == 0) return 0;
  const int64_t deadline = QNFtickUs() + kTimeoutUs;
  for (;;) {
    // The bit is tested before the clock, so a clear seen late still counts as success.
    if ((io.in8(port) & mask) == 0) return 0;
    if (QNFtickUs() > deadline) return kCpldBusyTimeout;
  }
}
