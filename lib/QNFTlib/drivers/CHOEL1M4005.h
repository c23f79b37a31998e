// The display controller of identification byte 0x3D ("="): a command byte followed by
// its arguments as data bytes, a column window in units of four pixels (the panel's
// 64 column addresses start at 28) and a row window that the controller walks by
// itself. Abstract: a subclass binds the byte operations to a link.
#pragma once

#include <initializer_list>

#include "QNFTlib/drivers/CHGenericOLEDController.h"

class CHOEL1M4005 : public CHGenericOLEDController {
 public:
  static constexpr int kFirstColumn = 28;

  int init() override;
  int writeRect(int x, int y, int w, int h, const uint32_t* frame) override;
  int setBrightness(uint8_t percent) override;
  int setDisplay(bool on, bool allOn) override;

  int enableGrayTable();
  int setColumnAddress(int start, int end);
  int writeRam();
  int readRam();
  int setRowAddress(int start, int end);
  int setRemap(int base, bool b1, bool b2, bool b4, bool b5, bool dual);
  int setStartLine(int line);
  int setDisplayOffset(int v);
  int setDisplayMode(bool normal, bool alternate);
  int enablePartial(int start, int end);
  int exitPartial();
  int functionSelect(int v);
  int setDisplayOn(bool on);
  int setPhaseLength(int a, int b);
  int setClock(int a, int b);
  int setEnhancementA(bool a, bool b);
  int setGpio(bool a1, bool a2, bool a3, bool a4);
  int setSecondPrecharge(int v);
  int setGrayTable(const uint8_t (&levels)[15]);
  int setDefaultGrayTable();
  int setPrechargeVoltage(int v);
  int setVcomh(int v);
  int setContrastCurrent(int v);
  int setMasterCurrent(int v);
  int setMuxRatio(int v);
  int setEnhancementB(bool a);
  int setCommandLock(bool lock);

 private:
  int send(uint8_t command, std::initializer_list<int> data);
  int send(uint8_t command, const uint8_t* data, int count);
};
