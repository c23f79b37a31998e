// An output device with a write position that can be read and moved (memory streams,
// files). Not a reader: input is QNTin's business.
#pragma once

#include "QNFTlib/print/QNTout.h"

class QNToutStream : public QNTout {
 public:
  constexpr QNToutStream() noexcept {}
  ~QNToutStream() override { leaveFanOuts(); }

  // The current write position.
  virtual int tell() = 0;
  // Moves to an absolute position; 0, or a negative code.
  virtual int seek(int pos) = 0;
  // seek(tell() + offset).
  virtual int seekRelative(int offset);
  // The size of the stream.
  virtual int size() = 0;
};
