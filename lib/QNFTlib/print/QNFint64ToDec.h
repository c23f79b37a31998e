// Digits of a 64-bit value in a caller's 24-character area, without allocation: the
// conversions behind every number the printers write. Not a formatter: sign, width and
// padding are QNTprint's business.
#pragma once

#include <cstdint>

#include "QNFTlib/base/QNFdigits.h"

inline constexpr int kQNdigitBufferSize = 24;

// sizeBytes 1..7: the value is cut to that many low bytes and read unsigned; 0: read as
// signed (a negative value sets *negative and is converted as its magnitude); anything
// else: the full value, unsigned. The digits end at buffer[22] with a NUL at buffer[23];
// returns the first digit and sets *length (1 to 20).
char* QNFint64ToDec(uint64_t value, char* buffer, int sizeBytes, bool* negative, int* length);
