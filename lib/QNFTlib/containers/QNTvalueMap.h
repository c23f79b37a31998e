// A fixed table of integer pairs {key, value} looked up either way, the first pair that
// matches winning; for small constant tables (speed codes, register codes). Not a map
// that grows: it only views the caller's pairs.
#pragma once

#include <cstdint>

class QNTvalueMap {
 public:
  struct Pair {
    int32_t key;
    int32_t value;
  };

  constexpr QNTvalueMap(const Pair* pairs, int count) : pairs_(pairs), count_(count) {}

  // The value of the first pair with that key, else fallback.
  int32_t lookup(int32_t key, int32_t fallback) const;
  // The key of the first pair with that value, else fallback.
  int32_t reverseLookup(int32_t value, int32_t fallback) const;
  int count() const { return pairs_ != nullptr && count_ > 0 ? count_ : 0; }

 private:
  const Pair* pairs_;
  int count_;
};
