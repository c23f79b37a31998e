/*
 * Sorts a text into null, plain ASCII, already UTF-8 or legacy, and rewrites just the legacy one,
 * byte by byte through a lookup table built at compile time. Each outcome but null raises one
 * counter. The conversion alone touches the buffer, so after another outcome it still holds what
 * an earlier conversion left there.
 */
#include "QNFTlib/text/QNTlegacyToUTF8.h"

#include <cstdint>
#include <cstring>

#include "QNFTlib/text/QNTencodingChecks.h"
#include "QNFTlib/text/QNTutf8.h"

namespace {

// The code point written for each accepted byte of 128 or more; 0 for the others.
struct UpgradeTable {
  uint32_t codePoint[256] = {};
  constexpr UpgradeTable() {
    // Two bytes can lead to one code point: 132 and 228 both give 0xE4, so a text that mixes the
    // two codes is converted as well.
    const struct {
      unsigned char byte;
      uint32_t cp;
    } rows[] = {{128, 0x20AC}, {129, 0xFC}, {252, 0xFC}, {132, 0xE4}, {228, 0xE4}, {148, 0xF6},
                {246, 0xF6},   {153, 0xD6}, {214, 0xD6}, {154, 0xDC}, {220, 0xDC}, {223, 0xDF},
                {225, 0xDF},   {196, 0xC4}, {201, 0xC9}, {224, 0xE0}, {231, 0xE7}, {232, 0xE8},
                {233, 0xE9},   {237, 0xED}, {239, 0xEF}, {242, 0xF2}, {243, 0xF3}, {250, 0xFA}};
    for (const auto& r : rows) codePoint[r.byte] = r.cp;
  }
};

constexpr UpgradeTable kUpgrade;

}  // namespace

int QNTlegacyToUTF8::process(const char* text) {
  if (text == nullptr) return -3;
  if (!QNFhasHighBytes(text)) {
    ++asciiOnly_;
    return 0;
  }
  if (QNFutf8Level(text) > 0) {
    ++alreadyUtf8_;
    return -1;
  }
  if (!upgrade(text)) {
    ++failed_;
    return -2;
  }
  ++converted_;
  return 1;
}

bool QNTlegacyToUTF8::upgrade(const char* text) {
  if (text == nullptr) return false;
  if (!buffer_) {
    size_ = 3 * std::strlen(text) / 2 + 10;
    buffer_.reset(new char[size_ + 2]);
  }
  size_t n = 0;
  bool complete = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 128) {
      reserve(n, 1);
      buffer_[n++] = static_cast<char>(*p);
      continue;
    }
    const uint32_t cp = kUpgrade.codePoint[*p];
    if (cp == 0) {
      complete = false;
      break;
    }
    reserve(n, 3);
    n += QNFputUtf8(buffer_.get() + n, cp);
  }
  buffer_[n] = 0;
  return complete;
}

void QNTlegacyToUTF8::reserve(size_t used, size_t n) {
  // The buffer has size_ + 2 bytes, so the closing NUL still fits when used + n equals size_.
  if (used + n <= size_) return;
  while (used + n > size_) size_ *= 2;
  std::unique_ptr<char[]> fresh(new char[size_ + 2]);
  std::memcpy(fresh.get(), buffer_.get(), used);
  buffer_ = std::move(fresh);
}
