// The link to the front panel (256 x 64 OLED, keys, encoders): identifies the panel's
// display controller, carries command and data bytes to it and reads the input word of
// keys and encoders. Not a display driver: the controller classes (CHGenericOLEDController)
// decide what the bytes mean.
//
// Byte operations return 0 or a negative code (kCpldBusyTimeout from a stuck link, an
// I2C code from the I2C link), so that a writer can stop at the first failure.
#pragma once

#include <cstdint>

class CHfplinkR7 {
 public:
  static constexpr uint8_t kControllerTOD9M0026 = 0x3C;  // "<"
  static constexpr uint8_t kControllerOEL1M4005 = 0x3D;  // "="

  virtual ~CHfplinkR7() = default;

  // Reads both identification bytes into the fields; returns panelId.
  virtual int identify() = 0;
  virtual int command8(uint8_t byte) = 0;
  // Low byte first, then the high byte.
  virtual int command16(uint16_t word);
  // Most significant byte first.
  virtual int command32(uint32_t word);
  virtual int data8(uint8_t byte) = 0;
  // Most significant byte first.
  virtual int data32(uint32_t word);
  // A raw I2C write on the panel's bus; kFplinkNoI2c where the link has none.
  virtual int i2cWrite(int address, const uint8_t* bytes, int count) = 0;
  // The 32-bit input word of keys and encoders.
  virtual uint32_t readInputs() = 0;

  uint8_t controllerId = 0;  // 0 until identified
  uint8_t panelId = 0;
};
