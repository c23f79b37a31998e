// The front-panel link over the CPLD's link registers (status/identify at base + 4,
// data at + 5, command at + 6, input word at + 7 to + 10). Not an I2C link: raw I2C
// writes are refused.
#pragma once

#include "QNFTlib/drivers/CHfplinkR7.h"

class Myfplink_hss : public CHfplinkR7 {
 public:
  explicit Myfplink_hss(uint16_t port) : port(port) {}

  int identify() override;
  // Each waits for the link's busy bit first; kCpldBusyTimeout writes nothing.
  int command8(uint8_t byte) override;
  int data8(uint8_t byte) override;
  [[nodiscard]] int i2cWrite(int address, const uint8_t* bytes, int count) override;
  uint32_t readInputs() override;

  const uint16_t port;

 private:
  int put(int offset, uint8_t byte);
};
