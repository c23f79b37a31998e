// Waiting for a busy bit of the CPLD to clear, with a time-out, so that a stuck or
// absent CPLD ends an operation with an error instead of hanging the process. Not a
// delay: it returns as soon as the bit reads clear.
#pragma once

#include <cstdint>

class CHbusyWait {
 public:
  // Long enough for any transfer of the panel; a healthy CPLD clears within microseconds.
  static constexpr int64_t kTimeoutUs = 50000;

  // Polls the port until (value & mask) is 0: 0, or kCpldBusyTimeout once kTimeoutUs
  // passed on the library clock (QNFtickUs) with the bit still set.
  static int whileSet(uint16_t port, uint8_t mask);
};
