#include "QNFTlib/print/QNFint64ToDec.h"

#include <cstring>

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr int kLast = kQNdigitBufferSize - 2;

}  // namespace

char* QNFint64ToDec(uint64_t value, char* buffer, int sizeBytes, bool* negative, int* length) {
  *negative = false;
  if (sizeBytes >= 1 && sizeBytes <= 7) {
    value &= (uint64_t{1} << (8 * sizeBytes)) - 1;
  } else if (sizeBytes == 0 && (value >> 63) != 0) {
    *negative = true;
    value = ~value + 1;  // the magnitude; the most negative value stays 2^63
  }
  buffer[kLast + 1] = 0;
  char* p = buffer + kLast + 1;
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100) * 2;
    value /= 100;
    p -= 2;
    std::memcpy(p, kPairs + pair, 2);
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + value * 2, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  *length = static_cast<int>(buffer + kLast + 1 - p);
  return p;
}

char* QNFuint64ToPow2(uint64_t value, char* buffer, int bitsPerDigit, bool upper, int* length) {
  const char* letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const uint64_t mask = (uint64_t{1} << bitsPerDigit) - 1;
  buffer[kLast + 1] = 0;
  char* p = buffer + kLast + 1;
  do {
    *--p = letters[value & mask];
    value >>= bitsPerDigit;
  } while (value != 0);
  *length = static_cast<int>(buffer + kLast + 1 - p);
  return p;
}
