// The writing side of a pipe as the processor before it sees it: the free space and a
// way to say how much of it was filled. Not a buffer of its own: QNTpipe is one.
#pragma once

#include <cstdint>

class QNTpipeDst {
 public:
  virtual ~QNTpipeDst() = default;
  virtual uint8_t* destPtr() = 0;
  virtual int32_t destLen() = 0;
  // The writer has filled the first n free bytes.
  virtual void destWritten(int n) = 0;
};
