/*
 * Serves bytes by advancing position_ through the block; requests are cut to what is left, so the
 * end gives 0.
 */
#include "QNFTlib/picture/QNTpicSrcMem.h"

#include <cstring>

int QNTpicSrcMem::read(void* buffer, int count) {
  if (data_ == nullptr || count < 0) return -1;
  const int left = size_ - position_;
  if (count > left) count = left;
  if (buffer != nullptr && count > 0)
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int QNTpicSrcMem::rewind() {
  position_ = 0;
  return 0;
}
