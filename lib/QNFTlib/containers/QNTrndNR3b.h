// The library's 64-bit generator: the xorshift-multiply generator known as Ranq1
// (period about 1.8e19), cheap enough for the sort's pre-shuffle. Predictable: never
// for keys, tokens or anything an outsider must not guess.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTrandUbase.h"

class QNTrndNR3b final : public QNTrandUbase {
 public:
  // Starts from exactly this state (no seeding step), for fixed sequences.
  explicit QNTrndNR3b(uint64_t state) : state_(state) {}

  uint64_t next() override {
    state_ ^= state_ >> 21;
    state_ ^= state_ << 35;
    state_ ^= state_ >> 4;
    return state_ * 2685821657736338717ULL;
  }

  // Restarts the sequence as the published generator's constructor does, which
  // consumes one step.
  void seed(uint64_t j) override {
    state_ = j ^ 4101842887655102017ULL;
    state_ = next();
  }

 private:
  uint64_t state_;
};
