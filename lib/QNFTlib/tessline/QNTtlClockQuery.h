// The clock state of the audio network as the audio driver exposes it through a memory
// device of three words (counter, current master's IPv4 address, master identity):
// whether a clock is received, its rate, and which clock masters were seen. Not a
// clock: it only samples the driver's words.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector2.h"

class QNTtlClockQuery {
 public:
  static constexpr const char* kDevicePath = "/dev/quellin_hda_memrd0";
  static constexpr int kDeviceBytes = 12;

  struct IPinfo {
    uint32_t address;  // host order
    uint64_t value;    // what the caller attached to that master
  };

  QNTtlClockQuery();
  ~QNTtlClockQuery();
  QNTtlClockQuery(const QNTtlClockQuery&) = delete;
  QNTtlClockQuery& operator=(const QNTtlClockQuery&) = delete;

  // 0 (also when already open), -1 the device cannot be opened, -2 it cannot be mapped
  // (or is a file shorter than its three words). Takes a first sample.
  int open();
  // 0 no clock (the counter stood still), 1 good clock, -1 several clocks (the identity
  // word changed).
  int poll();
  static const char* stateText(int result);
  // 1 when the current master is new to the list, 0 when its value was replaced.
  int noteMaster(uint64_t value);
  // The master seen last for the first time; 0 when none.
  uint32_t newestMaster() const;

  double rate() const { return rate_; }
  const QNTvector2<IPinfo>& masters() const { return masters_; }

 private:
  uint32_t word(int i) const { return words_[i]; }

  int fd_ = -1;
  const volatile uint32_t* words_;
  uint32_t counter_ = 0;
  uint32_t identity_ = 0;
  int64_t sampleTime_ = 0;
  QNTvector2<IPinfo> masters_;
  double rate_ = 0;
};
