// The controller of a panel whose identification byte names no known controller: its
// byte operations reach the link, but initialising, drawing, contrast and display mode
// accept everything and do nothing, so a holder that ignores the failed open harms
// nothing.
#pragma once

#include "QNFTlib/drivers/CHGenericOLEDController.h"
#include "QNFTlib/drivers/CHfplinkBound.h"

class MyFAKEOLEDbase : public CHGenericOLEDController {
 public:
  int init() override { return 0; }
  int writeRect(int, int, int, int, const uint32_t*) override { return 0; }
  int setBrightness(uint8_t) override { return 0; }
  int setDisplay(bool, bool) override { return 0; }
};

class MyFAKEOLED : public CHfplinkBound<MyFAKEOLEDbase> {
 public:
  using CHfplinkBound::CHfplinkBound;
};
