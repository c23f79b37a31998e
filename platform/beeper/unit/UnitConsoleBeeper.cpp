/*
 * Turns frequencies into timer counts and hands them to the kernel's console requests.
 */
#include "platform/beeper/unit/UnitConsoleBeeper.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

int UnitConsoleBeeper::open(const char* device) { return ::open(device, O_RDONLY | O_CLOEXEC); }

void UnitConsoleBeeper::close(int fd) {
  if (fd >= 0) ::close(fd);
}

int UnitConsoleBeeper::sound(int fd, uint32_t frequency) {
  // Zero is the silencing count and must not reach the division; 1000 Hz gives 1193.
  const unsigned long count = frequency == 0 ? 0 : kTimerClock / frequency;
  return ::ioctl(fd, KIOCSOUND, count) == 0 ? 0 : -1;
}

int UnitConsoleBeeper::tone(int fd, uint32_t frequency, uint32_t durationMs) {
  if (frequency < kMinFrequency || frequency > kMaxFrequency || durationMs > kMaxDurationMs)
    return -1;
  // Duration in the upper 16 bits, count in the lower: 250 ms at 1000 Hz gives 0x00FA04A9.
  const unsigned long argument =
      (static_cast<unsigned long>(durationMs) << 16) | (kTimerClock / frequency);
  return ::ioctl(fd, KDMKTONE, argument) == 0 ? 0 : -1;
}

}  // namespace platform
