// Receives every line change and every line reading of a bit-banged I2C bus that runs
// through QNTi2cIndirect, for tracing or checking the transfers. Not a driver: it
// only watches.
#pragma once

class QNTi2cLogBase {
 public:
  constexpr QNTi2cLogBase() noexcept = default;
  virtual ~QNTi2cLogBase() = default;
  // Both lines were set (1 released, 0 driven low).
  virtual void onLines(int scl, int sda) = 0;
  // SDA was read as value; ackPhase is set while an acknowledge bit is sampled.
  virtual void onRead(int value, bool ackPhase) = 0;
};
