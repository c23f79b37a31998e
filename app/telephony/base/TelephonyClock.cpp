/*
 * Each public function reads its time through gSource, which points to the system clocks until
 * setSource installs another source. Nothing is cached except the tick second of the first
 * secondsSinceStart call, which setSource drops so that two sources' ticks are never subtracted. A
 * replaced source is kept by pointer and must outlive its use.
 */
#include "app/telephony/base/TelephonyClock.h"

#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

namespace {

class SystemSource : public TelephonyClock::Source {
 public:
  int64_t ticks() override {
    // times() is wanted for its return value, the elapsed ticks; the CPU times it fills in are
    // dropped.
    struct tms unused {};
    return static_cast<int64_t>(times(&unused));
  }
  int64_t ticksPerSecond() override {
    const long rate = sysconf(_SC_CLK_TCK);
    // sysconf can return -1, and secondsSinceStart divides by this rate.
    return rate > 0 ? rate : 100;
  }
  uint64_t wallMs() override {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u;
  }
  uint64_t wallUs() override {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
  }
  uint64_t monotonicMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
  uint64_t monotonicUs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
  }
};

SystemSource gSystemSource;
TelephonyClock::Source* gSource = &gSystemSource;
bool gStarted = false;
int64_t gStartSeconds = 0;

}  // namespace

TelephonyClock::Source& TelephonyClock::systemSource() { return gSystemSource; }

void TelephonyClock::setSource(Source* source) {
  gSource = source != nullptr ? source : &gSystemSource;
  gStarted = false;
}

int32_t secondsSinceStart() {
  // Whole seconds of the tick count, less those of the first call.
  const int64_t now = gSource->ticks() / gSource->ticksPerSecond();
  // At 100 ticks a second, a first call at tick 1250 stores 12 and returns 0; one at tick 1500
  // returns 15 - 12 = 3.
  if (!gStarted) {
    gStarted = true;
    gStartSeconds = now;
    return 0;
  }
  return static_cast<int32_t>(now - gStartSeconds);
}

uint32_t currentTimeMs() { return static_cast<uint32_t>(gSource->wallMs()); }

void wallClock(uint32_t& seconds, uint32_t& microseconds) {
  const uint64_t now = gSource->wallUs();
  seconds = static_cast<uint32_t>(now / 1000000u);
  microseconds = static_cast<uint32_t>(now % 1000000u);
}

uint64_t monotonicTimeMs() { return gSource->monotonicMs(); }

uint64_t monotonicTimeUs() { return gSource->monotonicUs(); }
