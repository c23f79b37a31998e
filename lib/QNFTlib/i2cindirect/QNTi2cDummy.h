// A bus whose lines go nowhere: setting them does nothing and SDA always reads high,
// as on an idle bus, so every acknowledge is missing and every byte read is 0xFF.
// QNTi2cIndirect's driver until another is set.
#pragma once

#include "QNFTlib/drivers/QNTi2cBase2.h"

class QNTi2cDummy : public QNTi2cBase2 {
 public:
  constexpr QNTi2cDummy() noexcept = default;
  void setLines(int, int) override {}
  int readSda(int) override { return 1; }
};

// The process's one dummy bus, built before main.
QNTi2cDummy& QNFi2cDummy();
