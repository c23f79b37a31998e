// The configuration store's 3-second timer: the write-back of changed settings and the
// clock keeper's results. Not a precise clock: the select loop runs it on its first
// step after the deadline.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class MyStore;

class TAVIXpollTimer : public QNTselTim {
 public:
  static constexpr int64_t kPeriodUs = 3'000'000;
  static constexpr int64_t kFirstDelayUs = 10'000'000;

  explicit TAVIXpollTimer(MyStore& store) : store_(&store) {}
  int64_t onTimer(int64_t now) override;

 private:
  MyStore* store_;
};
