// A string that is also an output device: whatever is written to it is appended to its
// own text. Not a printer by itself: a QNTprint writes to it (see QNThttpRstring).
#pragma once

#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTastrdev : public QNTastr, public QNTout {
 public:
  QNTastrdev() = default;
  ~QNTastrdev() override { leaveFanOuts(); }

  int putc(int c) override;
  int puts(const char* text) override;
  bool isFull() override { return false; }
};
