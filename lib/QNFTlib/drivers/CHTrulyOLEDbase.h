// The command encoders of the 256 x 64 OLED controllers with 16 grey levels that a
// writer drives directly: each puts its bytes into the command buffer and sends them.
// Not a transport: a subclass sends the command buffer and the data buffer.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QNFTlib/drivers/GRChwgeneric.h"

class CHTrulyOLEDbase : public GRChwgeneric {
 public:
  // What init sends after switching the display off.
  struct Params {
    uint32_t clockHigh, clockLow;
    uint32_t prechargeLow, prechargeHigh;
    bool segmentRemap;
    uint32_t displayOffset;
    uint32_t startLine;
    bool scanFlag;
    bool inverse;
  };

  // Stores the buffers; without params sends nothing and returns 0. Else display off
  // (a failure ends here), clock, precharge, segment remap, display offset, start line,
  // scan direction, inverse display and display on: the result of the last command.
  int init(uint8_t* commandBuffer, uint8_t* dataBuffer, const Params* params);

  int setColumnAddress(int column);
  int setStartLine(int line);
  virtual int setContrast(int value);
  int setSegmentRemap(bool flag);
  virtual int setEntireDisplayOn(bool on);
  int setInverse(bool flag);
  int setMultiplexRatio(int n);
  int setDcDc(int a, int b);
  virtual int setDisplayOn(bool on);
  int setRowAddress(int row);
  int setScanDirection(bool flag);
  int setDisplayOffset(int n);
  int setClock(int a, int b);
  int setPrecharge(int a, int b);
  int setCommonPins(bool flag);
  int setDeselectLevel(int value);
  int setDischargeLevel(int n);

  // count command bytes from the command buffer.
  virtual int sendCommand(int count) = 0;
  // The four address bytes in the command buffer, then count bytes of the data buffer.
  virtual int sendData(int count) = 0;

 protected:
  uint8_t* command_ = nullptr;
  uint8_t* data_ = nullptr;

 private:
  int send(std::initializer_list<int> bytes);
};
