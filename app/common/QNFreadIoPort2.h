// Reads the two identification bytes of a port pair (the board's programmable logic at
// 0xD000 tells the board variant). Not a driver: every access goes through the
// platform's port I/O, which the simulated board answers from its register file.
#pragma once

#include <cstdint>

struct QNTioPort2 {
  uint8_t first = 0;   // the byte at the port
  uint8_t second = 0;  // the byte at the port + 1
};

// 0 with both bytes; the access error (non-zero) with the record left 0, 0.
int QNFreadIoPort2(QNTioPort2& record, uint16_t port);
