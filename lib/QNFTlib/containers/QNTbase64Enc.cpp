/*
 * Encodes bytes as NUL-terminated base64 text, three bytes to four characters, with an optional
 * line break after each full line of groups. The text lives in a buffer that the object reuses and
 * enlarges, so a returned pointer is good only until the next encoding. No input gives an empty
 * text, while a result too large for 32 bits or a failed allocation gives null.
 */
#include "QNFTlib/containers/QNTbase64Enc.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof kStandardAlphabet == 65);

constexpr char kEmptyText[] = "";

}  // namespace

QNTbase64Enc::QNTbase64Enc() { setLastChars(nullptr); }

void QNTbase64Enc::setLastChars(const char* last) {
  // Starting from the standard alphabet drops an earlier replacement; a text that is not exactly
  // two characters long therefore restores the standard.
  std::memcpy(alphabet_, kStandardAlphabet, sizeof alphabet_);
  if (last != nullptr && last[0] != 0 && last[1] != 0 && last[2] == 0) {
    alphabet_[62] = last[0];
    alphabet_[63] = last[1];
  }
}

const char* QNTbase64Enc::encode(const void* data, int32_t n) {
  if (n < 1 || data == nullptr) return kEmptyText;
  const bool breaks = lineBreak != nullptr && lineBreak[0] != 0 && groupsPerLine > 0;
  const int64_t breakLength = breaks ? static_cast<int64_t>(std::strlen(lineBreak)) : 0;
  // The size in 64 bits: a long input or a long line-break text must not wrap it.
  int64_t needed = int64_t{n} * 4 / 3 + 10;
  // An upper bound: 57 bytes with 19 groups per line and a 2-byte break need 86 + (86 / 76 + 1) *
  // 2 = 90, of which 79 are used.
  if (breaks) needed += (needed / (int64_t{4} * groupsPerLine) + 1) * breakLength;
  if (needed > std::numeric_limits<int32_t>::max()) return nullptr;
  if (capacity_ < needed) {
    delete[] buffer_;
    // If the allocation fails, capacity 0 goes with the null buffer and the next call tries again.
    capacity_ = 0;
    buffer_ = new (std::nothrow) char[needed];
    if (buffer_ == nullptr) return nullptr;
    capacity_ = static_cast<int32_t>(needed);
  }

  const auto* in = static_cast<const uint8_t*>(data);
  char* out = buffer_;
  int32_t inLine = 0;
  int32_t at = 0;
  // Subtracting avoids the overflow that at + 3 could cause near the largest int32_t.
  for (; n - at >= 3; at += 3) {
    const uint32_t b0 = in[at], b1 = in[at + 1], b2 = in[at + 2];
    *out++ = alphabet_[b0 >> 2];
    *out++ = alphabet_[(b0 & 3) << 4 | b1 >> 4];
    *out++ = alphabet_[(b1 & 15) << 2 | b2 >> 6];
    *out++ = alphabet_[b2 & 63];
    // The break follows a full line even when the data ends there.
    if (breaks && ++inLine == groupsPerLine) {
      std::memcpy(out, lineBreak, static_cast<size_t>(breakLength));
      out += breakLength;
      inLine = 0;
    }
  }
  const int32_t rest = n - at;
  if (rest > 0) {
    // One left-over byte gives two characters and "==", two give three and "=": the byte 0x41
    // becomes "QQ==".
    const uint32_t b0 = in[at];
    const uint32_t b1 = rest == 2 ? in[at + 1] : 0;
    *out++ = alphabet_[b0 >> 2];
    *out++ = alphabet_[(b0 & 3) << 4 | b1 >> 4];
    *out++ = rest == 2 ? alphabet_[(b1 & 15) << 2] : '=';
    *out++ = '=';
  }
  *out = 0;
  return buffer_;
}

const char* QNTbase64Enc::encodeText(const char* text) {
  if (text == nullptr) return kEmptyText;
  const size_t n = std::strlen(text);
  // Checked before the cast, which could otherwise turn a huge length into a small or negative
  // one.
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return nullptr;
  return encode(text, static_cast<int32_t>(n));
}
