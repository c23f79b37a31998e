// A device on a simulated I2C bus, fed byte by byte by the bus models (the bit-level
// SimI2cBus and the CPLD's I2C master). Not a line model: it never sees SCL or SDA.
#pragma once

#include <cstdint>

namespace platform {

class SimI2cSlave {
 public:
  virtual ~SimI2cSlave() = default;
  // A transaction starts at a 7-bit address; true acknowledges it.
  virtual bool start(int address, bool read) = 0;
  // A byte of a write; true acknowledges it.
  virtual bool writeByte(uint8_t byte) = 0;
  // The next byte of a read.
  virtual uint8_t readByte() = 0;
  virtual void stop() {}
};

}  // namespace platform
