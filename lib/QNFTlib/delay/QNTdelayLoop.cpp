/*
 * Converts microseconds into passes of a counting loop, at the rate calibrate measures by timing
 * the same spin that delay later runs.
 */
#include "QNFTlib/delay/QNTdelayLoop.h"

#include <algorithm>
#include <cstdio>

#include "QNFTlib/base/QNFtickUs.h"

namespace {

constexpr int64_t kFirstLoops = 128;
constexpr int kMaxDoublings = 24;

}  // namespace

QNTdelayLoop::QNTdelayLoop(int32_t time, int32_t loops)
    : time_(std::max(time, 1)), loops_(std::max(loops, 1)) {}

void QNTdelayLoop::spin(int64_t n) {
  // Each count is stored to a volatile, so the compiler cannot fold the loop away.
  volatile int64_t counter = 0;
  for (int64_t i = 0; i < n; ++i) counter = i;
  (void)counter;
}

int64_t QNTdelayLoop::measure(int64_t loops) {
  const int64_t start = QNFtickUs();
  spin(loops);
  return QNFtickUs() - start;
}

int QNTdelayLoop::calibrate(int32_t minTimeUs, int repetitions) {
  int64_t loops = kFirstLoops;
  int64_t taken = measure(loops);
  // At most 23 doublings follow the first run, so loops ends at 128 * 2^23 = 1073741824 or less
  // and fits the int32_t below.
  for (int runs = 1; taken <= minTimeUs && runs < kMaxDoublings; ++runs) {
    loops *= 2;
    taken = measure(loops);
  }
  // Interruptions only lengthen a run, so the shortest is the closest to the loop's own cost.
  for (int r = 0; r < repetitions; ++r) taken = std::min(taken, measure(loops));
  // At least 1, because iterationsFor divides by it.
  time_ = static_cast<int32_t>(std::clamp<int64_t>(taken, 1, INT32_MAX));
  loops_ = static_cast<int32_t>(loops);
  const int printed = std::printf("Loops=%d, Time=%d\r\n", loops_, time_);
  std::fflush(stdout);
  return printed;
}

int64_t QNTdelayLoop::iterationsFor(int32_t microseconds) const {
  // Multiplied in 64 bits before dividing: 1048576 loops in 2000 us make 5242 passes for 10 us.
  return static_cast<int64_t>(loops_) * microseconds / time_;
}

void QNTdelayLoop::delay(int32_t microseconds) const { spin(iterationsFor(microseconds)); }
