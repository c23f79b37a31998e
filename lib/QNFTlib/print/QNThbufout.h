// A fixed-buffer device whose buffer it allocates itself, once, at construction; with a
// downstream device and passing on it collects text and hands it on in pieces of
// size - 1 bytes. Not growable: the size is fixed for its whole life.
#pragma once

#include <memory>

#include "QNFTlib/print/QNTbufoutkrnl.h"

class QNThbufout : public QNTbufoutkrnl {
 public:
  // Without buffer (everything dropped) when size < 3 or the allocation fails.
  QNThbufout(int size, QNTout* downstream, bool autoFlush);
  ~QNThbufout() override { leaveFanOuts(); }

 private:
  std::unique_ptr<char[]> owned_;
};
