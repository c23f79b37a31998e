// Helpers of the driver tests: a clock that races ahead so that time-outs pass at once,
// and a link that records every byte it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/drivers/CHOEL1M4005.h"
#include "QNFTlib/drivers/CHTOD9M0026.h"
#include "QNFTlib/drivers/CHfplinkBound.h"
#include "QNFTlib/drivers/CHfplinkR7.h"

namespace drivertest {

// Every reading of the clock moves it on by one 10 ms tick.
class RacingTicks : public QNTtickSource {
 public:
  RacingTicks() { previous_ = QNFsetTickSource(this); }
  ~RacingTicks() override { QNFsetTickSource(previous_); }
  int32_t ticks() override { return ++count_; }
  int64_t ticksPerSecond() override { return 100; }

 private:
  QNTtickSource* previous_ = nullptr;
  int32_t count_ = 0;
};

// 'C' for a command byte, 'D' for a data byte, in the order they were given.
struct LinkByte {
  char kind;
  uint8_t value;
  bool operator==(const LinkByte&) const = default;
};

class RecordingLink : public CHfplinkR7 {
 public:
  int identify() override { return panelId; }
  int command8(uint8_t b) override { return put('C', b); }
  int data8(uint8_t b) override { return put('D', b); }
  int i2cWrite(int, const uint8_t*, int) override { return -1; }
  uint32_t readInputs() override { return 0; }

  // From the n-th byte on every byte fails (-1 means never).
  int failFrom = -1;
  std::vector<LinkByte> bytes;

  std::vector<uint8_t> values() const {
    std::vector<uint8_t> v;
    for (const LinkByte& b : bytes) v.push_back(b.value);
    return v;
  }

 private:
  int put(char kind, uint8_t b) {
    if (failFrom >= 0 && static_cast<int>(bytes.size()) >= failFrom) return -49998;
    bytes.push_back({kind, b});
    return 0;
  }
};

// A controller bound to a link by the front-panel device's binding.
template <class Controller>
class Bound : public CHfplinkBound<Controller> {
 public:
  explicit Bound(CHfplinkR7& link) : CHfplinkBound<Controller>(&link) {}
};

}  // namespace drivertest
