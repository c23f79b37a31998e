/*
 * Reduces the value to an unsigned magnitude, then right-aligns its digits against a NUL in the
 * buffer's last byte.
 */
#include "QNFTlib/print/QNFint64ToDec.h"

namespace {

constexpr int kEnd = kQNdigitBufferSize - 1;

}  // namespace

char* QNFint64ToDec(uint64_t value, char* buffer, int sizeBytes, bool* negative, int* length) {
  *negative = false;
  if (sizeBytes >= 1 && sizeBytes <= 7) {
    // With sizeBytes 1, an input of -1 is cut to 255.
    value &= (uint64_t{1} << (8 * sizeBytes)) - 1;
  } else if (sizeBytes == 0 && (value >> 63) != 0) {
    *negative = true;
    value = ~value + 1;  // the magnitude; the most negative value stays 2^63
  }
  const int d = qndigits::decimalCount(value);
  buffer[kEnd] = 0;
  qndigits::writeDecimal(buffer + kEnd, value);
  *length = d;
  return buffer + kEnd - d;
}
