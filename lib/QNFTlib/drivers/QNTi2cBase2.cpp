/*
 * Makes I2C transactions out of single line changes: write and read send the address byte, move
 * the data through sendByte and receiveByte, and frame it all with start and stop. Both byte
 * methods end with SCL low, so the next bit or the stop can begin from there. A missing
 * acknowledge goes through stop too, which releases the lines.
 */
#include "QNFTlib/drivers/QNTi2cBase2.h"

#include "QNFTlib/drivers/CHdriverErrors.h"

// SDA falls while SCL is high, which devices take as a start; both lines must be released on
// entry.
void QNTi2cBase2::start() {
  setLines(1, 0);
  setLines(0, 0);
}

void QNTi2cBase2::stop() {
  setLines(1, 0);
  setLines(1, 1);
}

bool QNTi2cBase2::sendByte(uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const int b = (byte >> bit) & 1;
    setLines(0, b);
    setLines(1, b);
    delay();
    delay();
  }
  setLines(0, 1);
  setLines(1, 1);
  delay();
  // SDA was released above, so a low level here comes from the device: its acknowledge.
  const int level = readSda(1);
  setLines(0, 0);
  delay();
  return level == 0;
}

uint8_t QNTi2cBase2::receiveByte(bool ack) {
  setLines(0, 1);
  setLines(1, 1);
  delay();
  int value = readSda(0) & 1;
  for (int bit = 1; bit < 8; ++bit) {
    setLines(0, 1);
    delay();
    setLines(1, 1);
    delay();
    value = (value << 1) | (readSda(0) & 1);
  }
  const int a = ack ? 0 : 1;
  setLines(0, 1);
  delay();
  setLines(0, a);
  setLines(1, a);
  delay();
  setLines(0, 0);
  delay();
  return static_cast<uint8_t>(value);
}

int QNTi2cBase2::write(int address, const uint8_t* bytes, int count) {
  if (badArgs(address, bytes, count)) return kI2cBadArgs;
  start();
  // The address fills the upper seven bits and bit 0 is the direction: 0x50 goes out as 0xA0 here
  // and as 0xA1 in read.
  if (!sendByte(static_cast<uint8_t>(address * 2))) {
    stop();
    return kI2cWriteAddrNak;
  }
  for (int i = 0; i < count; ++i) {
    if (!sendByte(bytes[i])) {
      stop();
      return kI2cDataNak;
    }
  }
  stop();
  return 0;
}

int QNTi2cBase2::read(int address, uint8_t* buffer, int count) {
  if (badArgs(address, buffer, count)) return kI2cBadArgs;
  start();
  if (!sendByte(static_cast<uint8_t>(address * 2 + 1))) {
    stop();
    return kI2cReadAddrNak;
  }
  // The last byte gets no acknowledge, which tells the device to let go of SDA so that stop can
  // drive it.
  for (int i = 0; i < count; ++i) buffer[i] = receiveByte(i < count - 1);
  stop();
  return 0;
}

int QNTi2cBase2::checkBus() {
  setLines(1, 1);
  setLines(0, 1);
  if (readSda(0) == 0) {
    setLines(1, 1);
    return kI2cSdaHeldLow;
  }
  // SDA changes while SCL is low, so devices see no start or stop during the test.
  setLines(0, 0);
  if (readSda(0) != 0) {
    setLines(1, 1);
    return kI2cSdaCannotGoLow;
  }
  setLines(0, 1);
  const int level = readSda(0);
  setLines(1, 1);
  return level != 0 ? 0 : kI2cSdaHeldLow;
}
