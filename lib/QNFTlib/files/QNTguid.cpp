/*
 * Compares a 16-byte identifier, converts its last eight bytes to and from a number, and prints
 * it. A valid value is printed digit by digit, an unset one as the same pattern filled with one
 * character. The valid flag affects printing alone: the comparisons look only at the numbers.
 */
#include "QNFTlib/files/QNTguid.h"

#include <cstring>

#include "QNFTlib/files/QNThexWriter.h"

namespace {

// Digit counts of the groups, separated by '-'.
constexpr int kGroups[] = {8, 4, 4, 4, 12};

void writeFilled(char* out, char fill) {
  char* p = out;
  *p++ = '{';
  // The groups hold 32 digits; four hyphens and two braces make 38 characters.
  for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; ++g) {
    if (g > 0) *p++ = '-';
    for (int i = 0; i < kGroups[g]; ++i) *p++ = fill;
  }
  *p++ = '}';
  *p = '\0';
}

}  // namespace

bool QNTguid::isNull() const {
  if (data1 != 0 || data2 != 0 || data3 != 0) return false;
  for (uint8_t b : data4) {
    if (b != 0) return false;
  }
  return true;
}

bool QNTguid::equals(const QNTguid& other) const {
  return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
         std::memcmp(data4, other.data4, sizeof data4) == 0;
}

uint64_t QNTguid::low64() const {
  uint64_t v = 0;
  for (uint8_t b : data4) v = (v << 8) | b;
  return v;
}

void QNTguid::setLow64(uint64_t v) {
  // Filling from the back puts the lowest byte into data4[7], so low64() gives v again.
  for (int i = 7; i >= 0; --i) {
    data4[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

void QNTguid::setFill(char c) {
  // Other characters are ignored and the former fill stays.
  if (c >= 32 && c <= 126) fillChar = c;
}

char* QNTguid::toText(char* out, bool upper) const {
  if (!valid) {
    writeFilled(out, fillChar);
    return out;
  }
  char* p = out;
  // The writer gets the address of p, so its digits and the punctuation advance one cursor.
  QNThexWriter hex(&p, upper);
  *p++ = '{';
  hex.put32(data1);
  *p++ = '-';
  hex.put16(data2);
  *p++ = '-';
  hex.put16(data3);
  *p++ = '-';
  hex.put8(data4[0]);
  hex.put8(data4[1]);
  *p++ = '-';
  for (int i = 2; i < 8; ++i) hex.put8(data4[i]);
  *p++ = '}';
  *p = '\0';
  return out;
}
