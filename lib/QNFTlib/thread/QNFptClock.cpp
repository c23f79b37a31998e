/*
 * Reads the wall clock and sleeps, converting between microseconds and the system's time
 * structures.
 */
#include "QNFTlib/thread/QNFptClock.h"

#include <ctime>
#include <sys/time.h>

int64_t QNFptnowUs() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

int64_t QNFptsleepUs(int64_t us) {
  if (us < 0) us = 0;
  // 1500000 us becomes 1 s and 500000000 ns.
  const timespec wanted{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
  timespec left{};
  if (nanosleep(&wanted, &left) == 0) return 0;
  return static_cast<int64_t>(left.tv_sec) * 1000000 + left.tv_nsec / 1000;
}
