// The reading side of a pipe as the processor after it sees it: the unread bytes and a
// way to say how many it took. Not a buffer of its own: QNTpipe is one.
#pragma once

#include <cstdint>

class QNTpipeSrc {
 public:
  virtual ~QNTpipeSrc() = default;
  virtual const uint8_t* sourcePtr() = 0;
  virtual int32_t sourceLen() = 0;
  // The reader has taken the first n unread bytes.
  virtual void sourceRead(int n) = 0;
};
