/*
 * Stands in for the console speaker by writing each accepted request, with its time, to the action
 * log. Requests on a negative descriptor fail with EBADF and leave no record.
 */
#include "platform/beeper/sim/SimConsoleBeeper.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {

namespace {
std::string at() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  char text[48];
  // Milliseconds, then the microseconds left over as three digits: 12 s and 345678901 ns give
  // 12345.678.
  std::snprintf(text, sizeof text, " at %lld.%03ld",
                static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000,
                t.tv_nsec / 1000 % 1000);
  return text;
}
}  // namespace

int SimConsoleBeeper::open(const char* device) {
  if (device == nullptr) return -1;
  return openUnitFile(device, O_RDONLY);
}

void SimConsoleBeeper::close(int fd) {
  if (fd >= 0) ::close(fd);
}

int SimConsoleBeeper::sound(int fd, uint32_t frequency) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  if (frequency == 0) {
    recordAction("beeper silence" + at());
  } else {
    recordAction("beeper sound " + std::to_string(frequency) + " Hz" + at());
  }
  return 0;
}

int SimConsoleBeeper::tone(int fd, uint32_t frequency, uint32_t durationMs) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  // Checked after the descriptor, so a call wrong in both reports EBADF. A duration of 0 passes.
  if (frequency < kMinFrequency || frequency > kMaxFrequency || durationMs > kMaxDurationMs) {
    errno = EINVAL;
    return -1;
  }
  recordAction("beeper tone " + std::to_string(frequency) + " Hz " + std::to_string(durationMs) +
               " ms" + at());
  return 0;
}

}  // namespace platform
