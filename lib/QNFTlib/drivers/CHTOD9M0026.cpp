/*
 * Drives the controller with command bytes alone, using the data operations just for pixels.
 * Two-byte commands go through pair or a ready-made command16 word, single bytes through command8.
 * writeRect has no window to rely on: it sets column and row again before the data of each row.
 */
#include "QNFTlib/drivers/CHTOD9M0026.h"

#include <algorithm>

int CHTOD9M0026::pair(int first, int second) {
  // command16 sends the low byte first, so the command code belongs there: pair(0x81, 0x40) forms
  // 0x4081 and sends 0x81, then 0x40.
  return command16(static_cast<uint16_t>((second & 0xFF) << 8 | (first & 0xFF)));
}

int CHTOD9M0026::init() {
  // Also low byte first: these equal setClock(15, 0) and setPrecharge(1, 15).
  const uint16_t pairs[] = {0xF0D5, 0xF1D9};
  for (uint16_t p : pairs) {
    if (int result = command16(p); result != 0) return result;
  }
  if (int result = command8(0xA0); result != 0) return result;
  if (int result = command16(0x00B3); result != 0) return result;
  for (uint8_t c : {0x40, 0xC8, 0xA6}) {
    if (int result = command8(c); result != 0) return result;
  }
  return 0;
}

int CHTOD9M0026::writeRect(int x, int y, int w, int h, const uint32_t* frame) {
  if (frame == nullptr || !clip(x, y, w, h)) return 0;
  // A byte holds two pixels, so the start and then the width are made even: x = 5, w = 4 becomes x
  // = 4, w = 6, three bytes a row. The extra pixels are read from the frame.
  if (x & 1) {
    --x;
    ++w;
  }
  w += w & 1;
  const int bytes = w / 2;
  for (int r = 0; r < h; ++r) {
    if (int result = setColumn(x / 2); result != 0) return result;
    if (int result = setRow(y + r); result != 0) return result;
    if (int result = sendPacked(frame + (y + r) * kWidth + x, bytes); result != 0) return result;
  }
  return 0;
}

int CHTOD9M0026::setBrightness(uint8_t percent) {
  // 50 percent gives 127, and the word 0x7F81 sends the same bytes as setContrast(127).
  const int v = std::min<int>(percent, 100) * 255 / 100;
  return command16(static_cast<uint16_t>(v * 256 + 0x81));
}

int CHTOD9M0026::setDisplay(bool on, bool allOn) {
  if (int result = command8(static_cast<uint8_t>(0xAE + on)); result != 0) return result;
  return command8(static_cast<uint8_t>(0xA4 + allOn));
}

// The column counts pixel pairs and is split over two commands: 100 (0x64) sends 0x04, then 0x16.
int CHTOD9M0026::setColumn(int col) { return pair(col & 0x0F, 0x10 + ((col >> 4) & 7)); }
int CHTOD9M0026::setRow(int row) { return pair(0xB0, row & 0x3F); }
int CHTOD9M0026::setContrast(uint8_t v) { return pair(0x81, v); }
int CHTOD9M0026::setSegmentRemap(int flag) {
  return command8(static_cast<uint8_t>(0xA0 + (flag & 1)));
}
int CHTOD9M0026::setScanDirection(int flag) {
  return command8(static_cast<uint8_t>(0xC0 + ((flag & 1) << 3)));
}
int CHTOD9M0026::commandB3(int v) { return pair(0xB3, v & 0x3F); }
int CHTOD9M0026::setStartLine(int line) {
  return command8(static_cast<uint8_t>(0x40 + (line & 0x3F)));
}
// flag must be 0 or 1 here and in the next two setters, as it is added unmasked; 2 would form
// 0xA8, the code setMultiplex uses.
int CHTOD9M0026::setInverse(int flag) { return command8(static_cast<uint8_t>(0xA6 + flag)); }
int CHTOD9M0026::setDisplayOn(int flag) { return command8(static_cast<uint8_t>(0xAE + flag)); }
int CHTOD9M0026::setAllOn(int flag) { return command8(static_cast<uint8_t>(0xA4 + flag)); }
int CHTOD9M0026::setMultiplex(int v) { return pair(0xA8, v & 0x3F); }
int CHTOD9M0026::setDcDc(int a, int b) { return pair(0xAD, 0x80 + ((a & 7) << 1) + (b & 1)); }
int CHTOD9M0026::setClock(int a, int b) { return pair(0xD5, ((a << 4) + (b & 0x0F)) & 0xFF); }
// The nibbles are the other way round from setClock: here a is the low one.
int CHTOD9M0026::setPrecharge(int a, int b) { return pair(0xD9, ((b << 4) + (a & 0x0F)) & 0xFF); }
int CHTOD9M0026::setComPins(bool flag) { return pair(0xDA, flag ? 0x12 : 0x02); }
int CHTOD9M0026::setVcom(uint8_t v) { return pair(0xDB, v); }
int CHTOD9M0026::setDischargeLevel(int v) {
  return command8(static_cast<uint8_t>(0x30 + (v & 0x0F)));
}
