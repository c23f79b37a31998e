/*
 * Prints memory as lines of hexadecimal bytes followed by the same bytes as text. The data pointer
 * and the displayed address move on together, so they stay in step across calls.
 */
#include "QNFTlib/files/QNThexDump.h"

#include <algorithm>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

void QNThexDump::set(const void* data, uint32_t address) {
  data_ = static_cast<const uint8_t*>(data);
  address_ = address;
}

void QNThexDump::print(QNTprint& p, int count, int indent) {
  while (count > 0) {
    // A count of 20 gives lines of 16 and 4 bytes.
    const int n = std::min(count, perLine_);
    printLine(p, n, indent);
    data_ += n;
    address_ += static_cast<uint32_t>(n);
    count -= n;
  }
}

void QNThexDump::printLine(QNTprint& p, int n, int indent) {
  p.putRepeated(indent, ' ');
  p << "0x" << QNmHEX8 << address_ << ':';
  p << QNmSticky << QNTsetwf(3, ' ') << QNmHEX2;
  for (int i = 0; i < n; ++i) p << data_[i];
  // Each filler is three columns wide, like a byte, which keeps the text column aligned on a short
  // line.
  for (int i = n; i < perLine_; ++i) p << " __";
  p << QNmUnsticky << " [";
  for (int i = 0; i < n; ++i) {
    // The top bit is dropped, so 0xC1 shows as 'A'.
    const char c = static_cast<char>(data_[i] & 0x7F);
    p << (c >= 32 && c <= 126 ? c : '.');
  }
  p << ']' << QNmNl;
}
