// The status of the AES/EBU input as the audio engine reports it in message 173: lock,
// profile flag, the real sample rate, the sample-rate index and the count of lock
// changes.
#pragma once

#include <cstdint>

class QNTudpcommMsg;

struct AESinfo {
  // On the wire: u8 lock, u8 profile, u32 rate, u32 rate index, u32 lock changes.
  static constexpr int kWireSize = 1 + 1 + 4 + 4 + 4;
  static_assert(kWireSize == 14, "message 173 carries 14 bytes");

  uint8_t lock = 0;  // non-zero when the input is locked
  uint8_t profile = 0;
  uint32_t sampleRate = 0;  // Hz
  uint32_t rateIndex = 0;
  uint32_t lockChanges = 0;

  // Reads the five fields from the cursor: false, record unchanged and cursor at the
  // end, when fewer than 14 bytes are left.
  static bool read(AESinfo& record, QNTudpcommMsg& message);
};
