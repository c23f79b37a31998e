// A display controller of the front panel's 256 x 64 OLED with 16 grey levels: the
// operations the graphics code needs (initialise, write a rectangle of a frame,
// brightness, display on/off). Not bound to a link: a concrete subclass supplies the
// five byte operations. A frame is 256 32-bit words per row, 64 rows; the low 4 bits
// of a word are the grey level (0 dark .. 15 brightest).
//
// Every operation returns 0 or the first negative result of the link and stops there.
#pragma once

#include <cstdint>

class CHGenericOLEDController {
 public:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 64;

  virtual ~CHGenericOLEDController() = default;

  virtual int command8(uint8_t byte) = 0;
  // Two command bytes, low byte first.
  virtual int command16(uint16_t word) = 0;
  // Four command bytes, most significant first.
  virtual int command32(uint32_t word) = 0;
  virtual int data8(uint8_t byte) = 0;
  // Four data bytes, most significant first.
  virtual int data32(uint32_t word) = 0;

  virtual int init() = 0;
  // The part of the rectangle that lies on the display; nothing for an empty one.
  virtual int writeRect(int x, int y, int w, int h, const uint32_t* frame) = 0;
  // 0 to 100; larger values count as 100.
  virtual int setBrightness(uint8_t percent) = 0;
  virtual int setDisplay(bool on, bool allOn) = 0;

  static int width() { return kWidth; }
  static int height() { return kHeight; }

  // Cuts the rectangle to the display; false when nothing is left.
  static bool clip(int& x, int& y, int& w, int& h);
  // The same, and also to a frame of frameW x frameH pixels (the display a writer sends).
  static bool clip(int& x, int& y, int& w, int& h, int frameW, int frameH);

 protected:
  // The bytes of one row, two pixels a byte (left pixel in the high nibble): data32 for
  // each eight pixels while at least four bytes remain, then data8.
  int sendPacked(const uint32_t* pixels, int bytes);
};
