// The master end of an I2C bus: one write or read transaction to a 7-bit device
// address. Not a bus arbiter: one thread drives a bus, and transactions on the same
// lines never interleave.
#pragma once

#include <cstdint>

class QNTi2cBase {
 public:
  virtual ~QNTi2cBase() = default;

  // One transaction each: 0 or a negative code.
  virtual int write(int address, const uint8_t* bytes, int count) = 0;
  virtual int read(int address, uint8_t* buffer, int count) = 0;

  // write and, when it returned 0, read: two transactions; the first non-zero result.
  int writeRead(int address, const uint8_t* bytes, int count, uint8_t* buffer, int readCount);

 protected:
  static bool badArgs(int address, const void* buffer, int count) {
    return buffer == nullptr || address < 0 || address > 127 || count < 1;
  }
};
