// The bit tester on the main CPLD's parallel port: drives the eight GPIO outputs at
// base + 2 and reads the eight GPIO inputs at base + 3 through the loop plug. Port
// access must be granted first; accessGranted() says whether it was.
#pragma once

#include <cstdint>

#include "QNFTlib/bittest/QNTbitTester.h"

class R7parallel : public QNTbitTester {
 public:
  static constexpr uint16_t kIoDelayPort = 0x80;
  static constexpr int kOutputs = 2;
  static constexpr int kInputs = 3;
  static constexpr int64_t kSettleUs = 10000;

  // Asks for port access at once.
  explicit R7parallel(uint16_t portBase);

  uint32_t exchange(uint32_t value) override;
  // The port at portBase + offset; every access is followed by a write to the delay port.
  uint8_t readPort(int offset);
  bool accessGranted() const { return accessGranted_; }

 private:
  uint16_t portBase_;
  bool accessGranted_;
};
