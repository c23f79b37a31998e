/*
 * Appends the input of each step to one buffer that grows on demand.
 */
#include "QNFTlib/pipe/QNTpipeMemDest.h"

#include <cstring>

#include "QNFTlib/pipe/QNTpipeErrors.h"

QNTpipeMemDest::QNTpipeMemDest(int capacity)
    : capacity_(capacity < kMinCapacity ? kMinCapacity : capacity) {
  // The extra byte holds the NUL when the buffer is full.
  buffer_.reset(new uint8_t[static_cast<size_t>(capacity_) + 1]);
  buffer_[0] = 0;
}

int32_t QNTpipeMemDest::process(QNTpipeSrc& in, QNTpipeDst&) {
  const int32_t n = in.sourceLen();
  if (n <= 0) return 0;
  const int64_t needed = static_cast<int64_t>(length_) + n;
  if (needed > kMaxLength) return QNNpipeError::kMemoryLimit;
  if (needed > capacity_) {
    // With 900 bytes held, 300 arriving and a capacity of 1000, needed is 1200 and the new
    // capacity 2400. The kMaxLength check above keeps the doubled value within int32_t.
    const int32_t grown = static_cast<int32_t>(2 * needed);
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[static_cast<size_t>(grown) + 1]);
    std::memcpy(bigger.get(), buffer_.get(), static_cast<size_t>(length_));
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  std::memcpy(buffer_.get() + length_, in.sourcePtr(), static_cast<size_t>(n));
  length_ += n;
  buffer_[length_] = 0;
  in.sourceRead(n);
  return n;
}
