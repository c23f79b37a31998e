/*
 * Appends each block to one contiguous piece of memory, moving it when it must grow.
 */
#include "QNFTlib/picture/QNTpicDstMem.h"

#include <climits>
#include <cstring>

int QNTpicDstMem::write(const void* data, int count) {
  if (data == nullptr || count <= 0) return 1;
  // Capping the total at INT_MAX / 2 keeps the doubling below from overflowing.
  if (count > INT_MAX / 2 - length_) return 0;
  if (capacity_ - length_ < count) {
    // A first write of 250000 bytes goes from 102400 through 204800 to 409600.
    int capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
    while (capacity - length_ < count) capacity *= 2;
    std::unique_ptr<unsigned char[]> grown(new unsigned char[static_cast<size_t>(capacity)]);
    if (length_ > 0) std::memcpy(grown.get(), data_.get(), static_cast<size_t>(length_));
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  std::memcpy(data_.get() + length_, data, static_cast<size_t>(count));
  length_ += count;
  return 1;
}

// Null with length 0 when nothing was written; a later write starts a new block.
unsigned char* QNTpicDstMem::take(int& length) {
  length = length_;
  length_ = capacity_ = 0;
  return data_.release();
}
