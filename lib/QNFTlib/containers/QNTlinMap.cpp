#include "QNFTlib/containers/QNTlinMap.h"

#include <cstdint>

// Formed in 64 bits so that spans near the limits of 32 bits cannot overflow; the
// quotient truncates toward zero as 32-bit division does.
int QNTlinMap::interpolate(int v, int v0, int v1, int w0, int w1) {
  if (v <= v0) return w0;
  if (v >= v1) return w1;
  const int64_t product = (int64_t{v} - v0) * (int64_t{w1} - w0);
  return static_cast<int>(w0 + product / (int64_t{v1} - v0));
}

int QNTlinMap::yOf(int x) const { return interpolate(x, x0_, x1_, y0_, y1_); }

int QNTlinMap::xOf(int y) const { return interpolate(y, y0_, y1_, x0_, x1_); }
