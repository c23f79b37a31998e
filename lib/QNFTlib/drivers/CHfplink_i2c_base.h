// The front-panel link over the I2C bus of the panel's controller (address 60), each
// transfer led by a selector byte: 0x00/0x01 identification, 0x10 commands, 0x20 data,
// 0x40 input word, 0x50 panel control. Abstract: the CPLD class supplies the lines and
// the input read.
#pragma once

#include "QNFTlib/drivers/CHfplinkR7.h"
#include "QNFTlib/drivers/QNTi2cBase2.h"

class CHfplink_i2c_base : public CHfplinkR7, public QNTi2cBase2 {
 public:
  static constexpr int kPanelAddress = 60;
  static constexpr uint8_t kSelController = 0x00;
  static constexpr uint8_t kSelPanel = 0x01;
  static constexpr uint8_t kSelCommand = 0x10;
  static constexpr uint8_t kSelData = 0x20;
  static constexpr uint8_t kSelInputs = 0x40;
  static constexpr uint8_t kSelControl = 0x50;

  int identify() override;
  int command8(uint8_t byte) override;
  int command16(uint16_t word) override;
  int command32(uint32_t word) override;
  int data8(uint8_t byte) override;
  int data32(uint32_t word) override;
  int i2cWrite(int address, const uint8_t* bytes, int count) override;

 protected:
  // The input word over the bus, least significant byte first; 0 when the transfer fails.
  uint32_t readInputsOverI2c();

 private:
  uint8_t readSelector(uint8_t selector);
  int send(uint8_t selector, uint32_t word, int bytes, bool lowFirst);
};
