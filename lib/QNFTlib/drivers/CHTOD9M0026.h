// The display controller of identification byte 0x3C ("<"): column and row addressed,
// two pixels a byte, every command through the command byte operations. Abstract: a
// subclass binds the byte operations to a link.
#pragma once

#include "QNFTlib/drivers/CHGenericOLEDController.h"

class CHTOD9M0026 : public CHGenericOLEDController {
 public:
  int init() override;
  int writeRect(int x, int y, int w, int h, const uint32_t* frame) override;
  int setBrightness(uint8_t percent) override;
  int setDisplay(bool on, bool allOn) override;

  int setColumn(int col);
  int setRow(int row);
  int setContrast(uint8_t v);
  int setSegmentRemap(int flag);
  int setScanDirection(int flag);
  int commandB3(int v);
  int setStartLine(int line);
  int setInverse(int flag);
  int setDisplayOn(int flag);
  int setAllOn(int flag);
  int setMultiplex(int v);
  int setDcDc(int a, int b);
  int setClock(int a, int b);
  int setPrecharge(int a, int b);
  int setComPins(bool flag);
  int setVcom(uint8_t v);
  int setDischargeLevel(int v);

 private:
  int pair(int first, int second);
};
