#include "QNFTlib/time/QNNdt64conv.h"

#include <cmath>

namespace QNNdt64conv {

QNTdt64 CfromHMS::value() const {
  using namespace QNNwrap64;
  int64_t d = mul(days, 86400000000LL);
  d = add(d, int64_t{hours} * 3600000000LL);
  d = add(d, int64_t{minutes} * 60000000);
  d = add(d, int64_t{seconds} * 1000000);
  return QNTdt64(add(d, microseconds));
}

QNTdt64 CfromSec::value() const { return QNTdt64(int64_t{seconds} * 1000000 + microseconds); }

QNTdt64 CfromDbl::value() const {
  // The factor is held in single precision (exact for 10^6), as the unit always did.
  const double us = seconds * static_cast<double>(1000000.0f);
  if (std::isnan(us)) return QNTdt64(0);
  if (us >= 9223372036854775807.0) return QNTdt64(INT64_MAX);
  if (us <= -9223372036854775808.0) return QNTdt64(INT64_MIN);
  return QNTdt64(static_cast<int64_t>(us));
}

}  // namespace QNNdt64conv
