/*
 * Produces 32-bit words in blocks of 256. seededInit spreads the seed from results_ over memory_
 * and makes the first block, next hands a block out from its end, and generate refills it when it
 * is used up.
 */
#include "app/telephony/base/IsaacGenerator.h"

namespace {

// Each line uses values the earlier ones changed, so their order is part of the algorithm.
void mix(uint32_t (&v)[8]) {
  uint32_t &a = v[0], &b = v[1], &c = v[2], &d = v[3], &e = v[4], &f = v[5], &g = v[6], &h = v[7];
  a ^= b << 11;
  d += a;
  b += c;
  b ^= c >> 2;
  e += b;
  c += d;
  c ^= d << 8;
  f += c;
  d += e;
  d ^= e >> 16;
  g += d;
  e += f;
  e ^= f << 10;
  h += e;
  f += g;
  f ^= g >> 4;
  a += f;
  g += h;
  g ^= h << 8;
  b += g;
  h += a;
  h ^= a >> 9;
  c += h;
  a += b;
}

}  // namespace

void IsaacGenerator::seededInit(bool keepAccumulators) {
  if (!keepAccumulators) a_ = b_ = c_ = 0;
  uint32_t v[8];
  for (uint32_t& x : v) x = 0x9e3779b9u;  // the golden ratio
  for (int i = 0; i < 4; ++i) mix(v);
  // Two passes: the seed into the memory, then the memory over itself, so that every
  // seed word reaches every memory word.
  const uint32_t* const sources[2] = {results_, memory_};
  for (const uint32_t* source : sources) {
    for (int i = 0; i < kSize; i += 8) {
      for (int k = 0; k < 8; ++k) v[k] += source[i + k];
      mix(v);
      for (int k = 0; k < 8; ++k) memory_[i + k] = v[k];
    }
  }
  // This overwrites the seed in results_, so another seeding needs it filled again.
  generate();
  count_ = kSize;
}

void IsaacGenerator::generate() {
  uint32_t a = a_;
  uint32_t b = b_ + (++c_);
  constexpr int half = kSize / 2;
  for (int i = 0; i < kSize; ++i) {
    uint32_t mixed;
    switch (i & 3) {
      case 0: mixed = a << 13; break;
      case 1: mixed = a >> 6; break;
      case 2: mixed = a << 2; break;
      default: mixed = a >> 16; break;
    }
    const uint32_t x = memory_[i];
    // The partner word lies half the memory away: for i = 200 it is (200 + 128) % 256 = 72.
    a = (a ^ mixed) + memory_[(i + half) % kSize];
    const uint32_t y = memory_[(x >> 2) & (kSize - 1)] + a + b;
    memory_[i] = y;
    // The index comes from bits 10 to 17 of y, while the one above uses bits 2 to 9 of x.
    b = memory_[(y >> (kSizeLog + 2)) & (kSize - 1)] + x;
    results_[i] = b;
  }
  a_ = a;
  b_ = b;
}

uint32_t IsaacGenerator::next() {
  // At 0 the decrement wraps, but count_ is set to 255 before it is used as an index.
  if (count_-- == 0) {
    generate();
    count_ = kSize - 1;
  }
  return results_[count_];
}
