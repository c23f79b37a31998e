/*
 * Converts base64 characters to bytes through a lookup table built at compile time, four
 * characters giving three bytes. decode() does the conversion, and the other methods measure a
 * text or supply the object's buffer before calling it. That buffer is reused, so a result in it
 * lasts until the next decode into it or the end of the object.
 */
#include "QNFTlib/containers/QNTbase64Dec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "QNFTlib/containers/QNTcontainersErrors.h"

namespace {

// The special codes lie above the digit values 0..63, so one comparison in decode() rejects
// whatever is neither a digit nor handled before it.
constexpr uint8_t kPad = 64;
constexpr uint8_t kLineBreak = 65;
constexpr uint8_t kInvalid = 255;

constexpr std::array<uint8_t, 256> makeTable() {
  std::array<uint8_t, 256> table{};
  table.fill(kInvalid);
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<uint8_t>(i);
    table['a' + i] = static_cast<uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(52 + i);
  table['+'] = table['-'] = table['.'] = 62;
  table['/'] = table['_'] = 63;
  table['='] = kPad;
  table['\r'] = table['\n'] = kLineBreak;
  return table;
}

constexpr std::array<uint8_t, 256> kValues = makeTable();

}  // namespace

int QNTbase64Dec::decode(const char* in, int n, uint8_t* out) const {
  if (in == nullptr || out == nullptr) return kBase64NullArgument;
  int pos = 0;
  int written = 0;
  int pads = 0;
  // Counts raw characters, line breaks included. For "QUJD" followed by CR LF the loop ends with 2
  // left, so the trailing line break is never looked at.
  while (n - pos >= 4) {
    uint32_t group = 0;
    for (int got = 0; got < 4;) {
      // Skipped line breaks can use up the input in the middle of a group, so the end is checked
      // before each character.
      if (pos == n) {
        out[written] = 0;
        return kBase64BadInput;
      }
      uint8_t value = kValues[static_cast<uint8_t>(in[pos++])];
      if (value == kLineBreak && allowLineBreaks_) continue;
      // Padding adds zero bits and is subtracted from the count at the end: "QQ==" gives the group
      // 0x410000, three bytes written, two pads, and the result 1.
      if (value == kPad) {
        value = 0;
        ++pads;
      } else if (value > 63) {
        out[written] = 0;
        return kBase64BadInput;
      }
      group = group << 6 | value;
      ++got;
    }
    out[written] = static_cast<uint8_t>(group >> 16);
    out[written + 1] = static_cast<uint8_t>(group >> 8);
    out[written + 2] = static_cast<uint8_t>(group);
    written += 3;
  }
  out[written] = 0;
  return written - pads;
}

int QNTbase64Dec::decodeToBuffer(const char* in, int n) {
  if (in == nullptr) return kBase64NullArgument;
  // n bytes hold the output of n characters and its NUL, except for the empty input,
  // whose NUL still needs one byte.
  const int needed = std::max(n, 1);
  if (size_ < needed) {
    delete[] buffer_;
    // Pointer and size are cleared before the allocation, so if new throws, the destructor does
    // not delete the old buffer again.
    buffer_ = nullptr;
    size_ = 0;
    buffer_ = new uint8_t[needed];
    size_ = needed;
  }
  return decode(in, n, buffer_);
}

int QNTbase64Dec::decodeTextToBuffer(const char* text) {
  if (text == nullptr) return kBase64NullArgument;
  return decodeToBuffer(text, static_cast<int>(std::strlen(text)));
}

int QNTbase64Dec::decodeText(const char* text, uint8_t* out) const {
  if (text == nullptr) return kBase64NullArgument;
  return decode(text, static_cast<int>(std::strlen(text)), out);
}
