// The log that drops everything: QNTi2cIndirect's log until another is set.
#pragma once

#include "QNFTlib/i2cindirect/QNTi2cLogBase.h"

class QNTi2cLogDummy : public QNTi2cLogBase {
 public:
  constexpr QNTi2cLogDummy() noexcept = default;
  void onLines(int, int) override {}
  void onRead(int, bool) override {}
};

// The process's one dummy log, built before main.
QNTi2cLogDummy& QNFi2cLogDummy();
