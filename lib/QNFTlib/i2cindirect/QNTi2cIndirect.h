// A bit-banged I2C bus that passes every line operation on to another bus driver and
// reports it to a log, so that a driver can be watched or replaced without touching
// the code that transfers bytes (the byte transfers of QNTi2cBase2 run on top of it).
// Neither the log nor the driver is owned. Not thread-safe: one thread drives a bus.
#pragma once

#include <cstdint>

#include "QNFTlib/drivers/QNTi2cBase2.h"
#include "QNFTlib/i2cindirect/QNTi2cLogBase.h"

class QNTi2cIndirect : public QNTi2cBase2 {
 public:
  // Starts with the dummy log and the dummy driver.
  QNTi2cIndirect();

  // Null restores the dummy; both return what is in use afterwards.
  QNTi2cLogBase* setLog(QNTi2cLogBase* log);
  QNTi2cBase2* setTarget(QNTi2cBase2* target);

  void setLines(int scl, int sda) override;
  int readSda(int ackPhase) override;
  void delay() override;

  uint64_t delays() const { return delays_; }
  uint32_t missingAcks() const { return missingAcks_; }

 private:
  QNTi2cLogBase* log_;
  QNTi2cBase2* target_;
  uint64_t delays_ = 0;
  uint32_t missingAcks_ = 0;
};
