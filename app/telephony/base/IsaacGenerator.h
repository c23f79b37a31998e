// The keystream source of the signalling body scrambler: the published ISAAC generator
// (256-word state), all arithmetic in 32-bit words so that every unit draws the same
// stream. Not a source of secrecy: the scrambler only hides the body from a casual look.
#pragma once

#include <cstdint>

class IsaacGenerator {
 public:
  static constexpr int kSizeLog = 8;
  static constexpr int kSize = 1 << kSizeLog;

  // The published initialisation with its seed flag set: results() holds the seed on
  // entry. With keepAccumulators the accumulators a, b and c set beforehand take part in
  // the first generation step (the scrambler's form); otherwise they are cleared first
  // (the published form).
  void seededInit(bool keepAccumulators);
  // The published generation step: 256 new results.
  void generate();
  // The next result: element 255 of a block first, then down to 0.
  uint32_t next();

  uint32_t* results() { return results_; }
  void setAccumulators(uint32_t a, uint32_t b, uint32_t c) {
    a_ = a;
    b_ = b;
    c_ = c;
  }

 private:
  uint32_t results_[kSize] = {};
  uint32_t memory_[kSize] = {};
  uint32_t a_ = 0;
  uint32_t b_ = 0;
  uint32_t c_ = 0;
  uint32_t count_ = 0;
};
