/*
 * Encodes every operation as one command byte through command8 and its arguments through data8,
 * with the send overloads as the common path. The setters mask or choose their argument bytes and
 * leave the sending to send. writeRect depends on order: column window, row window, the RAM write
 * command, then the pixel bytes. The first nonzero result ends an operation, so a failed writeRect
 * can leave the windows set and only part of the rows sent.
 */
#include "QNFTlib/drivers/CHOEL1M4005.h"

#include <algorithm>

namespace {

// One command with its arguments. Only the first count bytes of data are sent; the array is sized
// for the longest entry, the 15 grey levels.
struct InitStep {
  uint8_t command;
  uint8_t count;
  uint8_t data[15];
};

// Sent from top to bottom, with display off (0xAE) near the start and display on (0xAF) last. The
// column window 0x1C to 0x5B is 28 to 91, the 64 columns from kFirstColumn on, and the row window
// is 0 to 63.
constexpr InitStep kInit[] = {
    {0xFD, 1, {0x12}},
    {0xAE, 0, {}},
    {0x15, 2, {0x1C, 0x5B}},
    {0x75, 2, {0x00, 0x3F}},
    {0xA0, 2, {0x14, 0x11}},
    {0xA1, 1, {0x00}},
    {0xA2, 1, {0x00}},
    {0xA6, 0, {}},
    {0xAB, 1, {0x01}},
    {0xB1, 1, {0xF2}},
    {0xB3, 1, {0xF1}},
    {0xB4, 2, {0xA2, 0xB5}},
    {0xB5, 1, {0x0A}},
    {0xB6, 1, {0x00}},
    {0xBB, 1, {0x1F}},
    {0xBE, 1, {0x04}},
    {0xC7, 1, {0x0F}},
    {0xCA, 1, {0x3F}},
    {0xD1, 2, {0xA2, 0x20}},
    {0xB8,
     15,
     {0x04, 0x08, 0x0A, 0x0E, 0x14, 0x1E, 0x2A, 0x41, 0x48, 0x55, 0x5F, 0x69, 0x78, 0x8C, 0xA0}},
    {0x00, 0, {}},
    {0xAF, 0, {}},
};

}  // namespace

int CHOEL1M4005::send(uint8_t command, const uint8_t* data, int count) {
  if (int result = command8(command); result != 0) return result;
  for (int i = 0; i < count; ++i) {
    if (int result = data8(data[i]); result != 0) return result;
  }
  return 0;
}

// Takes at most four values, the size of the local buffer, and keeps the low 8 bits of each.
// Longer data, such as the grey table, uses the pointer overload.
int CHOEL1M4005::send(uint8_t command, std::initializer_list<int> data) {
  uint8_t bytes[4] = {};
  int n = 0;
  for (int d : data) bytes[n++] = static_cast<uint8_t>(d);
  return send(command, bytes, n);
}

int CHOEL1M4005::init() {
  for (const InitStep& step : kInit) {
    if (int result = send(step.command, step.data, step.count); result != 0) return result;
  }
  return 0;
}

int CHOEL1M4005::writeRect(int x, int y, int w, int h, const uint32_t* frame) {
  if (frame == nullptr || !clip(x, y, w, h)) return 0;
  // A column address covers four pixels, so the rectangle grows to multiples of four on both
  // sides. With x = 5 and w = 6, x0 is 4 and width goes from 7 to 8, giving columns 29 to 30 and 4
  // bytes a row. The added pixels come from the frame too, so they show its content. The display
  // width is a multiple of four, so the growth stays inside the row.
  const int x0 = x & ~3;
  int width = w + (x - x0);
  width = (width + 3) & ~3;
  if (int result = send(
          0x15, {(x0 / 4 + kFirstColumn) & 0x7F, (x0 / 4 + width / 4 + kFirstColumn - 1) & 0x7F});
      result != 0) {
    return result;
  }
  // Both window ends are inclusive, hence the - 1.
  if (int result = send(0x75, {y & 0x7F, (y + h - 1) & 0x7F}); result != 0) return result;
  if (int result = writeRam(); result != 0) return result;
  for (int r = 0; r < h; ++r) {
    // Rows follow each other without new addresses, so each must fill the column window exactly:
    // width / 2 bytes. The frame is always stepped by kWidth words, however narrow the rectangle
    // is.
    if (int result = sendPacked(frame + (y + r) * kWidth + x0, width / 2); result != 0)
      return result;
  }
  return 0;
}

int CHOEL1M4005::setBrightness(uint8_t percent) {
  // Scales 0 to 100 onto 0 to 32, not onto the whole byte: 50 gives 16, and values below 4 give 0.
  return send(0xC1, {std::min<int>(percent, 100) * 32 / 100});
}

int CHOEL1M4005::setDisplay(bool on, bool allOn) {
  if (int result = command8(on ? 0xAF : 0xAE); result != 0) return result;
  return command8(allOn ? 0xA5 : 0xA6);
}

int CHOEL1M4005::enableGrayTable() { return send(0x00, {}); }
int CHOEL1M4005::setColumnAddress(int start, int end) {
  return send(0x15, {start & 0x7F, end & 0x7F});
}
int CHOEL1M4005::writeRam() { return send(0x5C, {}); }
int CHOEL1M4005::readRam() { return send(0x5D, {}); }
int CHOEL1M4005::setRowAddress(int start, int end) {
  return send(0x75, {start & 0x7F, end & 0x7F});
}

int CHOEL1M4005::setRemap(int base, bool b1, bool b2, bool b4, bool b5, bool dual) {
  // The flags are added, not ORed, so base must leave their bits clear or the sum carries into
  // others. Base 0 with b2, b4 and dual gives the 0x14, 0x11 of kInit.
  const int v =
      (base + (b1 ? 0x02 : 0) + (b2 ? 0x04 : 0) + (b4 ? 0x10 : 0) + (b5 ? 0x20 : 0)) & 0xFF;
  return send(0xA0, {v, dual ? 0x11 : 0x01});
}

int CHOEL1M4005::setStartLine(int line) { return send(0xA1, {line & 0x7F}); }
int CHOEL1M4005::setDisplayOffset(int v) { return send(0xA2, {v & 0x7F}); }

int CHOEL1M4005::setDisplayMode(bool normal, bool alternate) {
  // Neither flag gives 0xA4, alternate alone 0xA5, normal alone 0xA6 and both 0xA7.
  return send(static_cast<uint8_t>(0xA4 + (normal ? 2 : 0) + (alternate ? 1 : 0)), {});
}

int CHOEL1M4005::enablePartial(int start, int end) {
  return send(0xA8, {start & 0x7F, end & 0x7F});
}
int CHOEL1M4005::exitPartial() { return send(0xA9, {}); }
int CHOEL1M4005::functionSelect(int v) { return send(0xAB, {v & 0xFF}); }
int CHOEL1M4005::setDisplayOn(bool on) { return send(on ? 0xAF : 0xAE, {}); }
int CHOEL1M4005::setPhaseLength(int a, int b) {
  // b goes into the high nibble and a into the low one: a = 2 and b = 15 give the 0xF2 of kInit.
  return send(0xB1, {((b << 4) + (a & 0x0F)) & 0xFF});
}
int CHOEL1M4005::setClock(int a, int b) { return send(0xB3, {((b << 4) + (a & 0x0F)) & 0xFF}); }
int CHOEL1M4005::setEnhancementA(bool a, bool b) {
  return send(0xB4, {a ? 0xA2 : 0xA0, b ? 0xFD : 0xB5});
}

int CHOEL1M4005::setGpio(bool a1, bool a2, bool a3, bool a4) {
  // The bits do not follow the argument order: a1 and a3 together give 0x0A, the value in kInit.
  return send(0xB5, {(a3 ? 0x08 : 0) + (a4 ? 0x04 : 0) + (a1 ? 0x02 : 0) + (a2 ? 0x01 : 0)});
}

int CHOEL1M4005::setSecondPrecharge(int v) { return send(0xB6, {v & 0x0F}); }
int CHOEL1M4005::setGrayTable(const uint8_t (&levels)[15]) { return send(0xB8, levels, 15); }
int CHOEL1M4005::setDefaultGrayTable() { return send(0xB9, {}); }
int CHOEL1M4005::setPrechargeVoltage(int v) { return send(0xBB, {v & 0x1F}); }
int CHOEL1M4005::setVcomh(int v) { return send(0xBE, {v & 0x07}); }
int CHOEL1M4005::setContrastCurrent(int v) { return send(0xC1, {v & 0xFF}); }
int CHOEL1M4005::setMasterCurrent(int v) { return send(0xC7, {v & 0x0F}); }
int CHOEL1M4005::setMuxRatio(int v) { return send(0xCA, {v & 0x7F}); }
int CHOEL1M4005::setEnhancementB(bool a) { return send(0xD1, {a ? 0xA2 : 0x82, 0x20}); }
int CHOEL1M4005::setCommandLock(bool lock) { return send(0xFD, {lock ? 0x16 : 0x12}); }
