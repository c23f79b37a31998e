// CPLD type 1, versions 6 and 7: the panel's I2C lines are bits of base + 4 (bit 1 SCL,
// bit 0 SDA), bit-banged by this object, which is also the front-panel link. No
// output bits, no watchdog.
#pragma once

#include "QNFTlib/drivers/CHCPLDinterface_r7.h"
#include "QNFTlib/drivers/CHfplink_i2c_base.h"

class MymainCPLD_0x01_0x06 : public CHCPLDinterface_r7, public CHfplink_i2c_base {
 public:
  explicit MymainCPLD_0x01_0x06(uint16_t port) : port(port) {}

  // Releases both lines, identifies the panel and returns this object.
  CHfplinkR7* createFplink() override;
  int writeControl(uint8_t byte) override;

  void setLines(int scl, int sda) override;
  int readSda(int ackPhase) override;
  uint32_t readInputs() override;

  const uint16_t port;
  const uint8_t panelAddress = kPanelAddress;
};
