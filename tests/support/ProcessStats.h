// What the kernel counts for a running process, read from /proc: its CPU time and its
// resident memory, for the benchmarks' idle and memory figures.
#pragma once

#include <sys/types.h>

namespace qntest {

// User plus system time in clock ticks (sysconf(_SC_CLK_TCK) a second); 0 when unreadable.
long cpuTicks(pid_t pid);
// The resident set (VmRSS) in KiB; 0 when unreadable.
long residentKiB(pid_t pid);
// The time all its threads ran on a CPU, in nanoseconds (the scheduler's own count, finer
// than the clock ticks); 0 when unreadable.
long long cpuNanoseconds(pid_t pid);
// Whether this build runs its programs with AddressSanitizer, whose allocator holds freed
// memory back and keeps records beside it: resident sizes then grow without a leak.
bool sanitizerBuild();

}  // namespace qntest
