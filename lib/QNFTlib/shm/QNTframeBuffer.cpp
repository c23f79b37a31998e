/*
 * Keeps bytes in one contiguous block that moves to a larger one when an append does not fit.
 */
#include "QNFTlib/shm/QNTframeBuffer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMinimumCapacity = 100;
}  // namespace

QNTframeBuffer::QNTframeBuffer(int capacity)
    : data_(new uint8_t[std::max(capacity, kMinimumCapacity)]),
      capacity_(std::max(capacity, kMinimumCapacity)) {}

void QNTframeBuffer::append(const uint8_t* bytes, int n) {
  if (n > capacity_ - length_) {
    // With capacity 100, length 90 and n 20, only 10 bytes are free, so the new block has 90 + 40
    // = 130.
    const int grown = length_ + 2 * n;
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[grown]);
    std::memcpy(fresh.get(), data_.get(), length_);
    data_ = std::move(fresh);
    capacity_ = grown;
  }
  std::memcpy(data_.get() + length_, bytes, n);
  length_ += n;
}

void QNTframeBuffer::dropFront(int n) {
  std::memmove(data_.get(), data_.get() + n, length_ - n);
  length_ -= n;
}
