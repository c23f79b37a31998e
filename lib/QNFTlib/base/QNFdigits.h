// The digits of unsigned 64-bit values, for callers that know where the digits go: the
// printers writing straight into a device's buffer and the strings' number texts. Each
// writer puts the digits of a value so that they end just before end; the counts say
// how many that is (at least 1: zero is one '0'). Inline, so that the conversion runs
// without a call. Not a formatter: signs, widths and padding are the callers' business.
#pragma once

#include <cstdint>
#include <cstring>

namespace qndigits {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint64_t kPowersOf10[20] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL,
                                             10000000000000000000ULL};

// The number of significant bits, at least 1.
inline int bitCount(uint64_t v) { return 64 - __builtin_clzll(v | 1); }

// 1 to 20. bitCount * 1233 / 4096 is log10 of 2^bitCount rounded down: the value has
// that many digits, or one more when it reaches that power of ten.
inline int decimalCount(uint64_t v) {
  const int t = (bitCount(v) * 1233) >> 12;
  return t + 1 - ((v | 1) < kPowersOf10[t] ? 1 : 0);
}

inline void writePair(unsigned pair, char* at) { std::memcpy(at, kPairs + pair * 2, 2); }

inline void writeDecimal32(char* end, uint32_t x) {
  while (x >= 100) {
    end -= 2;
    writePair(x % 100, end);
    x /= 100;
  }
  if (x >= 10) {
    writePair(x, end - 2);
  } else {
    end[-1] = static_cast<char>('0' + x);
  }
}

// Exactly eight digits of x < 100000000; its halves are independent, so their
// divisions overlap.
inline void writeEight(char* end, uint32_t x) {
  const uint32_t high = x / 10000;
  const uint32_t low = x % 10000;
  writePair(high / 100, end - 8);
  writePair(high % 100, end - 6);
  writePair(low / 100, end - 4);
  writePair(low % 100, end - 2);
}

// Eight digits at a time come off in 32-bit arithmetic, which is quicker than a 64-bit
// division per pair.
inline void writeDecimal(char* end, uint64_t v) {
  while (v > UINT32_MAX) {
    writeEight(end, static_cast<uint32_t>(v % 100000000));
    v /= 100000000;
    end -= 8;
  }
  writeDecimal32(end, static_cast<uint32_t>(v));
}

// BitsPerDigit 1 (binary), 3 (octal) or 4 (hexadecimal).
template <int BitsPerDigit>
inline int pow2Count(uint64_t v) {
  return (bitCount(v) + BitsPerDigit - 1) / BitsPerDigit;
}

// Two hexadecimal digits for each byte value, in both letter cases.
struct HexPairs {
  char lower[512];
  char upper[512];
};

constexpr HexPairs makeHexPairs() {
  HexPairs t{};
  for (int i = 0; i < 256; ++i) {
    t.lower[2 * i] = "0123456789abcdef"[i >> 4];
    t.lower[2 * i + 1] = "0123456789abcdef"[i & 15];
    t.upper[2 * i] = "0123456789ABCDEF"[i >> 4];
    t.upper[2 * i + 1] = "0123456789ABCDEF"[i & 15];
  }
  return t;
}

inline constexpr HexPairs kHexPairs = makeHexPairs();

template <int BitsPerDigit>
inline void writePow2(char* end, uint64_t v, bool upper) {
  if constexpr (BitsPerDigit == 4) {
    // A byte, two digits, at a time.
    const char* pairs = upper ? kHexPairs.upper : kHexPairs.lower;
    while (v >= 0x100) {
      end -= 2;
      std::memcpy(end, pairs + (v & 0xFF) * 2, 2);
      v >>= 8;
    }
    if (v >= 0x10) {
      std::memcpy(end - 2, pairs + v * 2, 2);
    } else {
      end[-1] = pairs[v * 2 + 1];
    }
  } else {
    constexpr unsigned kMask = (1U << BitsPerDigit) - 1;
    do {
      *--end = static_cast<char>('0' + (v & kMask));
      v >>= BitsPerDigit;
    } while (v != 0);
  }
}

}  // namespace qndigits
