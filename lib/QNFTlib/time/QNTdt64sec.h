// A duration as 32-bit seconds and microseconds, both carrying the duration's sign
// (-1.5 s is -1 and -500000): the form used where a duration goes into 32-bit fields.
//
// Not for durations beyond about 68 years, which the 32-bit seconds cannot hold.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTdt64.h"

class QNTdt64sec {
 public:
  int32_t seconds = 0;
  int32_t microseconds = 0;

  QNTdt64sec() = default;
  explicit QNTdt64sec(QNTdt64 d);

  // Whole seconds rounded half away from zero.
  int32_t roundedSeconds() const;
};
