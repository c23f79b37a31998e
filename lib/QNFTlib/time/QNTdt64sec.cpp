#include "QNFTlib/time/QNTdt64sec.h"

QNTdt64sec::QNTdt64sec(QNTdt64 d) {
  const uint64_t magnitude = d.d < 0 ? 0 - static_cast<uint64_t>(d.d) : static_cast<uint64_t>(d.d);
  const int64_t sign = d.d < 0 ? -1 : 1;
  seconds = static_cast<int32_t>(static_cast<int64_t>(magnitude / 1000000) * sign);
  microseconds = static_cast<int32_t>(static_cast<int64_t>(magnitude % 1000000) * sign);
}

int32_t QNTdt64sec::roundedSeconds() const {
  // A negative duration rounds away from zero as well: -1.2 s is -1, -1.5 s is -2.
  if (microseconds >= 500000) return seconds + 1;
  if (microseconds <= -500000) return seconds - 1;
  return seconds;
}
