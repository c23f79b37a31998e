// CPLD type 1, version 8: as version 6, but all panel traffic goes through the CPLD's
// I2C master (control/status base + 5, transmit + 6, receive + 7) instead of the
// bit-banged lines. The master does not report acknowledges.
#pragma once

#include "QNFTlib/drivers/MymainCPLD_0x01_0x06.h"

class MymainCPLD_0x01_0x08 : public MymainCPLD_0x01_0x06 {
 public:
  using MymainCPLD_0x01_0x06::MymainCPLD_0x01_0x06;

  // 0, kCpldI2cBadArgs or kCpldBusyTimeout.
  [[nodiscard]] int i2cWrite(int address, const uint8_t* bytes, int count) override;
  [[nodiscard]] int i2cRead(int address, uint8_t* buffer, int count);

  int write(int address, const uint8_t* bytes, int count) override {
    return i2cWrite(address, bytes, count);
  }
  int read(int address, uint8_t* buffer, int count) override {
    return i2cRead(address, buffer, count);
  }

 private:
  int waitIdle();
  int waitReceived();
};
