/*
 * Writes a number as a fixed count of hexadecimal digits, leading zeros included.
 */
#include "QNFTlib/files/QNThexWriter.h"

namespace {

constexpr const char kLower[] = "0123456789abcdef";
constexpr const char kUpper[] = "0123456789ABCDEF";

}  // namespace

void QNThexWriter::putDigits(uint64_t v, int digits) {
  const char* table = upper_ ? kUpper : kLower;
  char*& out = *cursor_;
  // Highest digit first: two digits of 0x2F use shifts 4 and 0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = table[(v >> shift) & 0xF];
}
