// A clock a test moves by hand, in 10 ms ticks: installed as the process's tick source
// for the object's life, so timers and ages read it instead of the machine's clock.
#pragma once

#include <cstdint>

#include "QNFTlib/base/QNFtickUs.h"

namespace qntest {

class HandTicks : public QNTtickSource {
 public:
  HandTicks() { previous_ = QNFsetTickSource(this); }
  ~HandTicks() override { QNFsetTickSource(previous_); }
  int32_t ticks() override { return now; }
  int64_t ticksPerSecond() override { return 100; }
  int32_t now = 1000;

 private:
  QNTtickSource* previous_ = nullptr;
};

}  // namespace qntest
