/*
 * Adds output bits and a watchdog register to the inherited panel access. Both output setters go
 * through one read-modify-write of a shared register, which leaves the other bits as they were.
 */
#include "QNFTlib/drivers/MymainCPLD_0x02_0x01.h"

#include "platform/portio/PortIO.h"

namespace {
constexpr int kOutputs = 11;
constexpr int kWatchdog = 12;
}  // namespace

void MymainCPLD_0x02_0x01::changeOutputs(uint8_t mask, bool on) {
  platform::PortIO& io = platform::portIO();
  const auto reg = static_cast<uint16_t>(port + kOutputs);
  const uint8_t value = io.in8(reg);
  // With 0x05 in the register, mask 0x04 switched off writes 0x01.
  io.out8(reg, static_cast<uint8_t>(on ? value | mask : value & ~mask));
}

void MymainCPLD_0x02_0x01::setOutputBit(int n, bool on) {
  if (n >= 0 && n <= 3) changeOutputs(static_cast<uint8_t>(1 << n), on);
}

void MymainCPLD_0x02_0x01::setOutputBitHigh(int n, bool on) {
  // The upper four bits: n = 2 gives mask 64, which is bit 6.
  if (n >= 0 && n <= 3) changeOutputs(static_cast<uint8_t>(16 << n), on);
}

void MymainCPLD_0x02_0x01::writeWatchdog(uint8_t value) {
  platform::portIO().out8(static_cast<uint16_t>(port + kWatchdog), value);
}
