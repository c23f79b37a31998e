/*
 * Sends one byte to the port's output register and reads the input register back after a 10 ms
 * pause, following each port access with a write of the same byte to the delay port.
 */
#include "proofrun/hwtest/R7parallel.h"

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/thread/QNFptClock.h"
#include "platform/portio/PortIO.h"

R7parallel::R7parallel(uint16_t portBase)
    : portBase_(portBase), accessGranted_(CHmainCPLD::enableIoAccess()) {}

uint8_t R7parallel::readPort(int offset) {
  platform::PortIO& io = platform::portIO();
  const uint8_t value = io.in8(static_cast<uint16_t>(portBase_ + offset));
  io.out8(kIoDelayPort, value);
  return value;
}

uint32_t R7parallel::exchange(uint32_t value) {
  platform::PortIO& io = platform::portIO();
  // Only the low eight bits go out: 0x1FF drives 0xFF.
  const auto byte = static_cast<uint8_t>(value);
  io.out8(static_cast<uint16_t>(portBase_ + kOutputs), byte);
  io.out8(kIoDelayPort, byte);
  (void)QNFptsleepUs(kSettleUs);
  (void)readPort(kInputs);
  return readPort(kInputs);
}
