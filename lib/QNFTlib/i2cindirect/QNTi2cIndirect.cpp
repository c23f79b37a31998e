/*
 * Passes each line operation to the driver first, then reports or counts it. Both pointers start
 * at the dummies and fall back to them on null, so the line operations need no null checks.
 */
#include "QNFTlib/i2cindirect/QNTi2cIndirect.h"

#include "QNFTlib/i2cindirect/QNTi2cDummy.h"
#include "QNFTlib/i2cindirect/QNTi2cLogDummy.h"

QNTi2cIndirect::QNTi2cIndirect() : log_(&QNFi2cLogDummy()), target_(&QNFi2cDummy()) {}

QNTi2cLogBase* QNTi2cIndirect::setLog(QNTi2cLogBase* log) {
  log_ = log != nullptr ? log : &QNFi2cLogDummy();
  return log_;
}

QNTi2cBase2* QNTi2cIndirect::setTarget(QNTi2cBase2* target) {
  target_ = target != nullptr ? target : &QNFi2cDummy();
  return target_;
}

void QNTi2cIndirect::setLines(int scl, int sda) {
  target_->setLines(scl, sda);
  log_->onLines(scl, sda);
}

int QNTi2cIndirect::readSda(int ackPhase) {
  const int value = target_->readSda(ackPhase);
  log_->onRead(value, ackPhase != 0);
  // SDA still high in an acknowledge phase means no device answered; a high data bit is not
  // counted.
  if (value != 0 && ackPhase != 0) ++missingAcks_;
  return value;
}

void QNTi2cIndirect::delay() {
  target_->delay();
  ++delays_;
}
