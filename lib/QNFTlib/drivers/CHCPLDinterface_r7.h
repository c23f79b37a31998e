// One variant of the main board's CPLD: creates the front-panel link and drives the
// panel control byte, the output bits and the watchdog register. Not the detector:
// CHmainCPLD finds the CPLD and picks the variant.
#pragma once

#include <cstdint>

class CHfplinkR7;

class CHCPLDinterface_r7 {
 public:
  virtual ~CHCPLDinterface_r7() = default;

  // A new link that the caller owns, with its identification bytes filled; some
  // variants are the link themselves and hand out this object instead (CHmainCPLD
  // tells them apart and never frees such a link on its own).
  virtual CHfplinkR7* createFplink() = 0;
  // 0 or a negative code.
  virtual int writeControl(uint8_t) { return 0; }
  // Output bit n (0 to 3) and bit n + 4.
  virtual void setOutputBit(int, bool) {}
  virtual void setOutputBitHigh(int, bool) {}
  virtual void writeWatchdog(uint8_t) {}
};
