// The link used when no panel was found: every operation does nothing. Not a test
// double: it is what a process without front panel runs with.
#pragma once

#include "QNFTlib/drivers/CHfplinkR7.h"

class Myfplink_fake : public CHfplinkR7 {
 public:
  int identify() override { return panelId; }
  int command8(uint8_t) override { return 0; }
  int data8(uint8_t) override { return 0; }
  [[nodiscard]] int i2cWrite(int address, const uint8_t* bytes, int count) override;
  uint32_t readInputs() override { return 0; }
};
