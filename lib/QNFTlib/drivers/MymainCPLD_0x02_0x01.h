// CPLD type 2, versions 1 and 2: as type 1 version 9, plus eight output bits at
// base + 11 and the board watchdog register at base + 12.
#pragma once

#include "QNFTlib/drivers/MymainCPLD_0x01_0x09.h"

class MymainCPLD_0x02_0x01 : public MymainCPLD_0x01_0x09 {
 public:
  using MymainCPLD_0x01_0x09::MymainCPLD_0x01_0x09;

  // n outside 0 to 3 changes nothing.
  void setOutputBit(int n, bool on) override;
  void setOutputBitHigh(int n, bool on) override;
  void writeWatchdog(uint8_t value) override;

 private:
  void changeOutputs(uint8_t mask, bool on);
};
