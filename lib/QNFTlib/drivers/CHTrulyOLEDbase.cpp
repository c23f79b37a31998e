/*
 * Turns each setting into one or two bytes at the start of the shared command buffer and passes
 * their count to the subclass's sendCommand. init has to come first, since it stores the buffer
 * that every encoder writes to. Most arguments are combined without masking, so callers must keep
 * them in range.
 */
#include "QNFTlib/drivers/CHTrulyOLEDbase.h"

int CHTrulyOLEDbase::send(std::initializer_list<int> bytes) {
  // Each command overwrites the one before from index 0, so the buffer needs room for two bytes at
  // least.
  int n = 0;
  for (int b : bytes) command_[n++] = static_cast<uint8_t>(b);
  return sendCommand(n);
}

int CHTrulyOLEDbase::setColumnAddress(int c) { return send({c & 0x0F, 0x10 | (c >> 4)}); }
int CHTrulyOLEDbase::setStartLine(int n) { return send({0x40 | n}); }
int CHTrulyOLEDbase::setContrast(int v) { return send({0x81, v}); }
int CHTrulyOLEDbase::setSegmentRemap(bool f) { return send({f ? 0xA1 : 0xA0}); }
int CHTrulyOLEDbase::setEntireDisplayOn(bool f) { return send({f ? 0xA5 : 0xA4}); }
int CHTrulyOLEDbase::setInverse(bool f) { return send({f ? 0xA7 : 0xA6}); }
int CHTrulyOLEDbase::setMultiplexRatio(int n) { return send({0xA8, n}); }
// b must be 0 or 1, or it runs into the bits of a: a = 2 and b = 1 give 5.
int CHTrulyOLEDbase::setDcDc(int a, int b) { return send({0xAD, (a << 1) | b}); }
int CHTrulyOLEDbase::setDisplayOn(bool f) { return send({f ? 0xAF : 0xAE}); }
int CHTrulyOLEDbase::setRowAddress(int r) { return send({0xB0, r}); }
// True selects 0xC0, whereas flag 1 of CHTOD9M0026::setScanDirection selects 0xC8.
int CHTrulyOLEDbase::setScanDirection(bool f) { return send({f ? 0xC0 : 0xC8}); }
int CHTrulyOLEDbase::setDisplayOffset(int n) { return send({0xD3, n}); }
int CHTrulyOLEDbase::setClock(int a, int b) { return send({0xD5, (a << 4) | b}); }
int CHTrulyOLEDbase::setPrecharge(int a, int b) { return send({0xD9, (b << 4) | a}); }
int CHTrulyOLEDbase::setCommonPins(bool f) { return send({0xDA, f ? 0x12 : 0x02}); }
int CHTrulyOLEDbase::setDeselectLevel(int v) { return send({0xDB, v}); }
int CHTrulyOLEDbase::setDischargeLevel(int n) { return send({0x30 | n}); }

int CHTrulyOLEDbase::init(uint8_t* commandBuffer, uint8_t* dataBuffer, const Params* p) {
  command_ = commandBuffer;
  data_ = dataBuffer;
  if (p == nullptr) return 0;
  if (int result = setDisplayOn(false); result != 0) return result;
  setClock(static_cast<int>(p->clockHigh), static_cast<int>(p->clockLow));
  // setPrecharge takes its low nibble first and setClock its high one, hence the differing field
  // order.
  setPrecharge(static_cast<int>(p->prechargeLow), static_cast<int>(p->prechargeHigh));
  setSegmentRemap(p->segmentRemap);
  setDisplayOffset(static_cast<int>(p->displayOffset));
  setStartLine(static_cast<int>(p->startLine));
  setScanDirection(p->scanFlag);
  setInverse(p->inverse);
  return setDisplayOn(true);
}
