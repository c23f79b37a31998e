/*
 * Holds a MAC address as six bytes and converts it to and from a 64-bit integer and text. The
 * methods share the one array, and the text form runs through it from byte 0 up. The integer form
 * has byte 0 in its lowest bits, so its hex digits show the bytes in reverse.
 */
#include "QNFTlib/net/QNTmacAddr.h"

#include <cstdio>
#include <cstring>

#include "QNFTlib/base/QNFdigits.h"
#include "QNFTlib/net/QNTaddrText.h"

namespace {

constexpr int kTextLength = 17;

}  // namespace

void QNTmacAddr::clear() { std::memset(bytes, 0, sizeof bytes); }

bool QNTmacAddr::isNull() const {
  for (uint8_t b : bytes)
    if (b != 0) return false;
  return true;
}

void QNTmacAddr::assign(const QNTmacAddr& other) { std::memcpy(bytes, other.bytes, sizeof bytes); }

void QNTmacAddr::copyFrom(const uint8_t* source) {
  if (source == nullptr) {
    clear();
    return;
  }
  std::memcpy(bytes, source, sizeof bytes);
}

// Bits 48 to 63 are dropped. 0x5E4D3C2B1A00 gives the bytes 00 1A 2B 3C 4D 5E.
void QNTmacAddr::setU64(uint64_t value) {
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t QNTmacAddr::toU64() const {
  uint64_t value = 0;
  for (int i = 0; i < 6; ++i) value |= uint64_t{bytes[i]} << (8 * i);
  return value;
}

bool QNTmacAddr::matchesOui(uint32_t prefix24) const {
  return bytes[0] == ((prefix24 >> 16) & 0xFFu) && bytes[1] == ((prefix24 >> 8) & 0xFFu) &&
         bytes[2] == (prefix24 & 0xFFu);
}

const char* QNTmacAddr::toText(char* buffer) const {
  // Calls without a buffer share this array within a thread, so the next one overwrites the
  // earlier text.
  thread_local char shared[kTextSize];
  char* out = buffer != nullptr ? buffer : shared;
  // Two upper-case digits and a dot for each byte, the last one's dot becoming the end.
  for (int i = 0; i < 6; ++i) {
    std::memcpy(out + 3 * i, qndigits::kHexPairs.upper + 2 * bytes[i], 2);
    out[3 * i + 2] = '.';
  }
  out[kTextLength] = '\0';
  return out;
}

// The sixth value must end the text, and every value needs at least one digit.
int QNTmacAddr::fromText(const char* text) {
  if (text == nullptr || std::strlen(text) != kTextLength) return -1;
  uint8_t parsed[6];
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    int value = 0;
    const char* start = p;
    for (int v = QNNaddrText::hexDigit(*p); v >= 0; v = QNNaddrText::hexDigit(*++p)) {
      // Growth stops once the value passes 255, so a long run of digits cannot overflow the int
      // and still fails the range test below.
      if (value <= 255) value = value * 16 + v;
    }
    bool last = i == 5;
    if (p == start || (last ? *p != '\0' : (*p != '.' && *p != ':'))) return -2;
    if (value > 255) return -3;
    parsed[i] = static_cast<uint8_t>(value);
    if (!last) ++p;
  }
  // The address changes only here, after all six values have passed, so a failed parse leaves it
  // as it was.
  std::memcpy(bytes, parsed, sizeof bytes);
  return 0;
}
