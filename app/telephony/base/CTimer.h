// A polled timer of the call engine: once started, check() calls its callback when
// the interval, in whole seconds of secondsSinceStart(), has passed since the last
// firing. Never signalled: it fires only inside check(). Intervals below one second
// fire at every check.
#pragma once

#include <cstdint>

class CTimer {
 public:
  using Callback = void (*)(void* argument);
  static constexpr int kNameMax = 255;

  CTimer();
  // 1; name (at most 255 characters) is kept when given.
  int start(uint32_t intervalUs, const char* name = nullptr);
  void stop();
  void setArgument(void* argument) { argument_ = argument; }
  void setCallback(Callback callback) { callback_ = callback; }
  // 1 when the callback ran, else 0.
  uint32_t check();

  bool running() const { return running_ != 0; }
  // The seconds-counter time from which check() fires.
  int32_t dueAt() const { return startTime_ + static_cast<int32_t>(interval_ / 1000000u); }
  const char* name() const { return name_; }

 private:
  uint8_t running_ = 0;
  uint32_t interval_ = 0;
  void* argument_ = nullptr;
  int32_t lastCheck_ = 0;
  int32_t startTime_ = 0;
  Callback callback_ = nullptr;
  char name_[kNameMax + 1];
};
