// An I2C master that drives the clock (SCL) and data (SDA) lines itself, through two
// line operations that a hardware class supplies. Line levels: 1 released (pulled
// high), 0 driven low. Not for hardware with an I2C master of its own: such classes
// replace write and read instead.
#pragma once

#include "QNFTlib/drivers/QNTi2cBase.h"

class QNTi2cBase2 : public QNTi2cBase {
 public:
  [[nodiscard]] int write(int address, const uint8_t* bytes, int count) override;
  [[nodiscard]] int read(int address, uint8_t* buffer, int count) override;

  // Sets both lines at once.
  virtual void setLines(int scl, int sda) = 0;
  // The level of SDA; ackPhase is 1 while an acknowledge bit is sampled.
  virtual int readSda(int ackPhase) = 0;
  // The pause between line changes; empty, so the register accesses set the bit rate.
  virtual void delay() {}

  // Whether SDA follows the master: 0, kI2cSdaHeldLow or kI2cSdaCannotGoLow.
  int checkBus();

 private:
  void start();
  void stop();
  bool sendByte(uint8_t byte);
  uint8_t receiveByte(bool ack);
};
