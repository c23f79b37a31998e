#include "QNFTlib/base/QNFtickUs.h"

#include <mutex>
#include <time.h>

namespace {

// 10 ms steps of the monotonic clock, the resolution every timer of the
// system is built for.
class MonotonicTicks : public QNTtickSource {
 public:
  int32_t ticks() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int64_t steps = static_cast<int64_t>(ts.tv_sec) * kPerSecond + ts.tv_nsec / kNsPerTick;
    return static_cast<int32_t>(static_cast<uint32_t>(steps));
  }
  int64_t ticksPerSecond() override { return kPerSecond; }

 private:
  static constexpr int64_t kPerSecond = 100;
  static constexpr int64_t kNsPerTick = 1000000000 / kPerSecond;
};

struct ClockState {
  std::mutex lock;
  QNTtickSource* source = nullptr;
  bool initialised = false;
  int64_t factor = 0;
  int32_t lastTicks = 0;
  int64_t base = 0;
};

// Never destroyed: timers may still read the clock from static destructors.
MonotonicTicks& defaultSource() {
  static MonotonicTicks& source = *new MonotonicTicks;
  return source;
}

ClockState& clockState() {
  static ClockState& state = *new ClockState;
  return state;
}

QNTtickSource& sourceOf(ClockState& state) {
  return state.source != nullptr ? *state.source : defaultSource();
}

}  // namespace

int64_t QNFtickUs() {
  ClockState& state = clockState();
  std::lock_guard<std::mutex> guard(state.lock);
  QNTtickSource& source = sourceOf(state);
  if (!state.initialised) {
    int64_t perSecond = source.ticksPerSecond();
    state.factor = perSecond > 0 ? 1000000 / perSecond : 0;
    state.initialised = true;
  }
  int32_t t = source.ticks();
  // Read as signed, the counter's pass from 2^31 - 1 to -2^31 is the only
  // step that needs correcting: base + t then continues without a jump.
  if (t < state.lastTicks) state.base += int64_t{1} << 32;
  state.lastTicks = t;
  return (state.base + t) * state.factor;
}

QNTtickSource* QNFsetTickSource(QNTtickSource* source) {
  ClockState& state = clockState();
  std::lock_guard<std::mutex> guard(state.lock);
  QNTtickSource* previous = state.source;
  state.source = source;
  state.initialised = false;
  state.factor = 0;
  state.lastTicks = 0;
  state.base = 0;
  return previous;
}
