// Builders of durations from days, hours, minutes, seconds and microseconds, from
// unsigned seconds and from floating-point seconds. Each is a QNTdt64conv, so it can
// stand wherever a QNTdt64 is built or added.
//
// Not for absolute times: those are built by QNNti64conv.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTdt64.h"
#include "QNFTlib/time/QNTdt64conv.h"

namespace QNNdt64conv {

class CfromHMS : public QNTdt64conv {
 public:
  int32_t days;
  int32_t hours;
  int32_t minutes;
  int32_t seconds;
  int32_t microseconds;

  CfromHMS(int32_t days, int32_t hours, int32_t minutes, int32_t seconds = 0,
           int32_t microseconds = 0)
      : days(days), hours(hours), minutes(minutes), seconds(seconds), microseconds(microseconds) {}
  QNTdt64 value() const override;
};

// Never negative.
class CfromSec : public QNTdt64conv {
 public:
  uint32_t seconds;
  uint32_t microseconds;

  explicit CfromSec(uint32_t seconds, uint32_t microseconds = 0)
      : seconds(seconds), microseconds(microseconds) {}
  QNTdt64 value() const override;
};

// Truncated toward zero to whole microseconds; a value beyond the 64-bit range gives the
// nearest end of it, and NaN gives 0.
class CfromDbl : public QNTdt64conv {
 public:
  double seconds;

  explicit CfromDbl(double seconds) : seconds(seconds) {}
  QNTdt64 value() const override;
};

}  // namespace QNNdt64conv
