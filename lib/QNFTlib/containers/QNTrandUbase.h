// A uniform 64-bit pseudo-random generator. Not for anything secret: these generators
// are predictable by design (the sort relies on their fixed sequences).
#pragma once

#include <cstdint>

class QNTrandUbase {
 public:
  virtual ~QNTrandUbase() = default;
  virtual uint64_t next() = 0;
  virtual void seed(uint64_t j) = 0;
};
