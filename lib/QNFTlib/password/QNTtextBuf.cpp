/*
 * Keeps one zero-terminated text in a heap block reused while new text fits; a pointer from text()
 * dies when assign or reserve replaces the block.
 */
#include "QNFTlib/password/QNTtextBuf.h"

#include <cstring>

QNTtextBuf::QNTtextBuf(const char* text) {
  if (text != nullptr) assign(text);
}

void QNTtextBuf::assign(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0) {
    if (storage_) storage_[0] = 0;
    return;
  }
  if (!storage_ || n + 1 > static_cast<size_t>(capacity_)) {
    // Five characters get 5 + 20 + 1 = 26 bytes, so later texts up to 25 fit.
    capacity_ = static_cast<int32_t>(n + kSpare + 1);
    storage_ = std::make_unique<char[]>(static_cast<size_t>(capacity_));
  }
  std::memcpy(storage_.get(), text, n + 1);
}

void QNTtextBuf::reserve(int n) {
  capacity_ = (n < 0 ? 0 : n) + 1;
  storage_ = std::make_unique<char[]>(static_cast<size_t>(capacity_));
  storage_[0] = 0;
}

int QNTtextBuf::length() const {
  return storage_ ? static_cast<int>(std::strlen(storage_.get())) : 0;
}
