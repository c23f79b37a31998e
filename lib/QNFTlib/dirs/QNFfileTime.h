// The wall-clock helpers of the directory listings: the system time in seconds and
// the seconds of a local date and time, to compare with modification times. Not the
// monotonic clock of timers (QNFtickUs).
#pragma once

#include <cstdint>

int64_t QNFnow();
// Daylight saving is decided by the system; -1 when the date cannot be represented.
int64_t QNFmakeTime(int year, int month, int day, int hour, int minute, int second);
