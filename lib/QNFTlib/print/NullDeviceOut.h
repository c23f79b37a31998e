// The device that discards everything: the default output of every printer. Not a
// placeholder to be replaced later: printers without a device keep printing into it.
#pragma once

#include "QNFTlib/print/QNTout.h"

class NullDeviceOut : public QNTout {
 public:
  constexpr NullDeviceOut() noexcept {}
  ~NullDeviceOut() override { leaveFanOuts(); }

  int putc(int) override { return 1; }
  int puts(const char*) override { return 0; }
  int flush(bool) override { return 0; }
  bool isFull() override { return false; }
};

// The process-wide instance; it exists from before main to process exit.
NullDeviceOut& QNFnullDevice();
