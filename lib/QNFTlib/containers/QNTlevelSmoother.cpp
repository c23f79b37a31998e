/*
 * Blends each reading into value_, weighted by the seconds since lastUs_ times rate_.
 */
#include "QNFTlib/containers/QNTlevelSmoother.h"

#include <algorithm>

namespace {

double clampLevel(double x) { return std::clamp(x, 0.0, 1.0); }

}  // namespace

void QNTlevelSmoother::set(uint64_t timeUs, double value) {
  lastUs_ = timeUs;
  value_ = clampLevel(value);
}

void QNTlevelSmoother::update(uint64_t nowUs, double x) {
  x = clampLevel(x);
  if (lastUs_ == 0) {
    value_ = x;
  } else {
    // At a rate of 2, 0.25 s gives k = 0.5: halfway from value_ to x.
    const double k = static_cast<double>(nowUs - lastUs_) / 1000000.0 * rate_;
    value_ = k > 1 ? x : k * x + (1 - k) * value_;
  }
  lastUs_ = nowUs;
}
