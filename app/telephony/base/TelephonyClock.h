// The call engine's two clocks: whole seconds since the process first asked for them
// (the count that long call-state and directory limits are measured in) and the
// wall clock in milliseconds as a wrapping u32; besides them a monotonic millisecond
// count for measured intervals, which no clock setting moves. All read a clock source
// that tests can replace with one they drive by hand. Not a timer: CTimer polls these.
#pragma once

#include <cstdint>

class TelephonyClock {
 public:
  // Where the clocks come from: process CPU-independent ticks (times()) with their
  // rate, and the wall clock (gettimeofday()).
  class Source {
   public:
    virtual ~Source() = default;
    virtual int64_t ticks() = 0;
    virtual int64_t ticksPerSecond() = 0;
    virtual uint64_t wallMs() = 0;
    // The wall clock in microseconds; by default from wallMs().
    virtual uint64_t wallUs() { return wallMs() * 1000u; }
    // Milliseconds of a clock that only moves forward; by default from the ticks.
    virtual uint64_t monotonicMs() {
      return static_cast<uint64_t>(ticks()) * 1000u / static_cast<uint64_t>(ticksPerSecond());
    }
    // The same clock in microseconds; by default from monotonicMs().
    virtual uint64_t monotonicUs() { return monotonicMs() * 1000u; }
  };

  // The system's clocks.
  static Source& systemSource();
  // Replaces the source (null: the system's) and starts the seconds counter anew.
  static void setSource(Source* source);
};

// Seconds since the first call in this process (which returns 0).
int32_t secondsSinceStart();
// Wall-clock milliseconds, wrapping at 2^32.
uint32_t currentTimeMs();
// The wall clock as whole seconds (low 32 bits) and microseconds, as gettimeofday() gives it.
void wallClock(uint32_t& seconds, uint32_t& microseconds);
// Monotonic milliseconds (CLOCK_MONOTONIC on the unit): for intervals, never for dates.
uint64_t monotonicTimeMs();
// The same clock in microseconds: what the call engine's waits are counted down by.
uint64_t monotonicTimeUs();
