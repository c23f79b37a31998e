/*
 * Halves an interval around a sign change until it is narrower than the tolerance. An extremum is
 * sought as a zero of the slope, by the same halving over an Fdiff.
 */
#include "QNFTlib/containers/QNTbisecRoot.h"

#include <cmath>

#include "QNFTlib/containers/QNTcontainersErrors.h"

namespace {

bool sameStrictSign(double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

}  // namespace

double QNTbisecRoot::Fdiff::operator()(double x) {
  double h = std::fabs(x / 1000);
  if (h == 0) h = defaultStep_;
  const double below = (*function_)(x - h);
  return ((*function_)(x + h) - below) / (2 * h);
}

int QNTbisecRoot::findRoot(F& g, double a, double b) {
  x_ = 0;
  y_ = 0;
  if (!(a < b) || !(tolerance_ > 0) || maxIter_ < 1) return kBisecBadArguments;
  double glo = g(a);
  if (sameStrictSign(glo, g(b))) return kBisecNoSignChange;
  double lo = a;
  double hi = b;
  for (int i = 1; i <= maxIter_; ++i) {
    const double mid = (lo + hi) * 0.5;
    const double gm = g(mid);
    // A zero at mid has no strict sign, so hi moves onto it and the zero stays within lo..hi.
    if (sameStrictSign(gm, glo)) {
      lo = mid;
      glo = gm;
    } else {
      hi = mid;
    }
    if (hi - lo < tolerance_) {
      x_ = lo;
      y_ = glo;
      return i;
    }
  }
  return 0;
}

int QNTbisecRoot::findExtremum(double a, double b) {
  x_ = 0;
  y_ = 0;
  if (f_ == nullptr) return kBisecBadArguments;
  // The step of a reversed or empty interval is never used: findRoot refuses the interval before
  // evaluating the slope.
  Fdiff slope(*f_, (b - a) / 10000);
  const int result = findRoot(slope, a, b);
  // findRoot left the slope in y_; f's own value replaces it.
  if (result > 0) y_ = (*f_)(x_);
  return result;
}
