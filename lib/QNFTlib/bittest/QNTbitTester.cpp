/*
 * Finds the state of each looped-back bit by comparing four output patterns. run() writes one
 * character per tested bit into resultText_, which starts as 32 '-' characters.
 */
#include "QNFTlib/bittest/QNTbitTester.h"

#include <algorithm>
#include <cstring>

QNTbitTester::QNTbitTester() : resultText_(new char[kBits + 1]) {
  std::memset(resultText_.get(), '-', kBits);
  resultText_[kBits] = '\0';
}

uint32_t QNTbitTester::exchange(uint32_t value) {
  uint32_t read = value & ~(1u << 1);
  read |= 1u << 3;
  const uint32_t bit5 = (value >> 5) & (value >> 6) & 1u;
  read = (read & ~(1u << 5)) | bit5 << 5;
  const uint32_t bit7 = ((value >> 7) | (value >> 8)) & 1u;
  read = (read & ~(1u << 7)) | bit7 << 7;
  return read;
}

char QNTbitTester::testBit(int i) {
  if (i < 0 || i >= bitCount_) return '-';
  const uint32_t m = 1u << i;
  const uint32_t a = exchange(0);
  // The four patterns are all low, all but this bit, this bit alone and all high. With the base
  // class's exchange(), bit 5 reads 0, 0, 0, 1 and gives 'L'; bit 7 reads 0, 1, 1, 1 and gives
  // 'H'.
  const uint32_t b = exchange(~m);
  const uint32_t c = exchange(m);
  const uint32_t d = exchange(~0u);
  const auto at = [m](uint32_t word) { return (word & m) != 0; };
  if (!at(b) && !at(a) && at(d) && at(c)) return '+';
  if (!at(c) && !at(d)) return '0';
  if (at(a) && at(b)) return '1';
  if (at(c)) return 'H';
  if (at(d)) return 'L';
  return 'H';
}

bool QNTbitTester::run(int n) {
  const int m = std::min(n, static_cast<int>(bitCount_));
  bool allFollow = true;
  int i = 0;
  for (; i < m; ++i) {
    resultText_[i] = testBit(i);
    if (resultText_[i] != '+') allFollow = false;
  }
  // Cuts the text after the last tested bit; n of 0 or less leaves it empty.
  resultText_[std::max(i, 0)] = '\0';
  (void)exchange(0);
  return allFollow;
}
