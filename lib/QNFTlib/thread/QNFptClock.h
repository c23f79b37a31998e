// Wall-clock microseconds and a microsecond sleep for threads. Not the monotonic
// clock of timers and time-outs: that is QNFtickUs.
#pragma once

#include <cstdint>

// Microseconds since 1970 from the system's time of day.
int64_t QNFptnowUs();
// 0 when the sleep ran to its end, else (a signal came) the microseconds left.
int64_t QNFptsleepUs(int64_t us);
