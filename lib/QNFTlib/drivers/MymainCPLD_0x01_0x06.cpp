/*
 * Supplies the two line operations on which the inherited bit-banged I2C transfers run, and sends
 * panel control bytes and input reads over that same bus.
 */
#include "QNFTlib/drivers/MymainCPLD_0x01_0x06.h"

#include "platform/portio/PortIO.h"

namespace {
constexpr int kLines = 4;
}  // namespace

CHfplinkR7* MymainCPLD_0x01_0x06::createFplink() {
  setLines(1, 1);
  // The result is not examined; a panel that does not answer leaves both ids 0.
  identify();
  return this;
}

int MymainCPLD_0x01_0x06::writeControl(uint8_t byte) {
  const uint8_t bytes[2] = {kSelControl, byte};
  return write(panelAddress, bytes, 2);
}

void MymainCPLD_0x01_0x06::setLines(int scl, int sda) {
  // One write sets both lines, so SCL high with SDA low is 2.
  platform::portIO().out8(static_cast<uint16_t>(port + kLines),
                          static_cast<uint8_t>(scl * 2 + (sda & 1)));
}

int MymainCPLD_0x01_0x06::readSda(int) {
  return platform::portIO().in8(static_cast<uint16_t>(port + kLines)) & 1;
}

uint32_t MymainCPLD_0x01_0x06::readInputs() { return readInputsOverI2c(); }
