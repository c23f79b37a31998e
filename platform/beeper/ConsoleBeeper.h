// The PC speaker of the unit's main board, reached through the console's speaker
// requests: a continuous tone or silence, and a tone the kernel ends by itself after
// its duration. Not a melody player (QNTlinuxBeep plays melodies on it).
//
// On the simulated board the console is the unit file of the device name (opened read
// only, so a test decides whether there is one), and each request on it is recorded in
// the action log with its time on the monotonic clock in ms ("beeper tone 222 Hz 250 ms
// at 1234.567", "beeper silence at ..."); nothing reaches the machine's console.
#pragma once

#include <cstdint>

namespace platform {

class ConsoleBeeper {
 public:
  // The PC's interval timer clock: a tone of f Hz divides it by f.
  static constexpr uint32_t kTimerClock = 1193180;
  static constexpr uint32_t kMinFrequency = 19;  // 1193180 / 19 still fits 16 bits
  static constexpr uint32_t kMaxFrequency = kTimerClock;
  static constexpr uint32_t kMaxDurationMs = 65535;

  virtual ~ConsoleBeeper() = default;
  // The descriptor of the console device, or -1.
  [[nodiscard]] virtual int open(const char* device) = 0;
  virtual void close(int fd) = 0;
  // A continuous tone of that frequency; 0 silences. 0, or -1 when the request failed.
  virtual int sound(int fd, uint32_t frequency) = 0;
  // A tone the kernel stops after the duration; frequency and duration within the
  // limits above. 0, or -1.
  virtual int tone(int fd, uint32_t frequency, uint32_t durationMs) = 0;
};

ConsoleBeeper& consoleBeeper();

}  // namespace platform
