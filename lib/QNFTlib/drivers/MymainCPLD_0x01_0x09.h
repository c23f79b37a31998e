// CPLD type 1, versions 9, 10 and 16: the panel is reached through the link registers
// (Myfplink_hss); base + 7 written is the panel control byte. No output bits, no
// watchdog.
#pragma once

#include "QNFTlib/drivers/CHCPLDinterface_r7.h"

class MymainCPLD_0x01_0x09 : public CHCPLDinterface_r7 {
 public:
  explicit MymainCPLD_0x01_0x09(uint16_t port) : port(port) {}

  // A new Myfplink_hss on the same port, identified.
  CHfplinkR7* createFplink() override;
  // Waits for the link's busy bit first; kCpldBusyTimeout writes nothing.
  int writeControl(uint8_t byte) override;

  const uint16_t port;
};
