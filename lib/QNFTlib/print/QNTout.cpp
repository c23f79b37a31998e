/*
 * Supplies defaults that reduce blocks and texts to single putc calls, which a device with a
 * faster way can override.
 */
#include "QNFTlib/print/QNTout.h"

#include "QNFTlib/print/QNTmultiout.h"
#include "QNFTlib/print/QNTprintErrors.h"

// Finds a count of zero when the derived destructor has already left the fan-outs.
QNTout::~QNTout() { leaveFanOuts(); }

void QNTout::leaveFanOuts() {
  if (fanOutCount_.load(std::memory_order_acquire) > 0) QNTmultiout::removeEverywhere(this);
}

int QNTout::write(const void* data, int n) {
  if (data == nullptr || n < 1) return QNNprintCode::kOutBadArgument;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < n; ++i) putc(bytes[i]);
  return 0;
}

int QNTout::puts(const char* text) {
  if (text == nullptr) return QNNprintCode::kOutBadArgument;
  // The byte 0xE9 reaches putc as -23 from here, but as 233 from write.
  for (; *text != 0; ++text) putc(static_cast<signed char>(*text));
  return 0;
}

int QNTout::flush(bool) { return 0; }

char* QNTout::claimOutsideWindow(int) { return nullptr; }
