/*
 * Keeps count_ elements packed at the front of one block, element i starting at byte i *
 * elemSize_. insert and remove shift the tail to keep it so; insert enlarges a full block by
 * growBy_, and compact gives surplus room back. After any of these, an address from at() may point
 * to freed memory or to another element.
 */
#include "QNTelemArray.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kDefaultBlockBytes = 4096;
}

// With elemSize 24 and growBy 0 the step is 4096 / 24 = 170 elements. It is at least 1, so growing
// a full block does make room.
QNTelemArray::QNTelemArray(int elemSize, int growBy)
    : elemSize_(elemSize < 1 ? 1 : elemSize),
      capacity_(0),
      growBy_(growBy > 0 ? growBy
                         : std::max(1, kDefaultBlockBytes / (elemSize < 1 ? 1 : elemSize))) {
  capacity_ = growBy_;
  data_ =
      std::make_unique<uint8_t[]>(static_cast<size_t>(capacity_) * static_cast<size_t>(elemSize_));
}

uint8_t* QNTelemArray::at(int index) {
  if (index < 0 || index >= count_) return nullptr;
  return data_.get() + static_cast<size_t>(index) * static_cast<size_t>(elemSize_);
}

void QNTelemArray::insert(const void* element, int position) {
  if (position < 0 || position > count_) position = count_;
  const size_t size = static_cast<size_t>(elemSize_);
  const size_t before = static_cast<size_t>(position) * size;
  const size_t after = static_cast<size_t>(count_ - position) * size;
  if (count_ == capacity_) {
    auto grown = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity_ + growBy_) * size);
    std::memcpy(grown.get(), data_.get(), before);
    std::memcpy(grown.get() + before, element, size);
    std::memcpy(grown.get() + before + size, data_.get() + before, after);
    data_ = std::move(grown);
    capacity_ += growBy_;
  } else {
    // The tail overlaps its destination, hence memmove: inserting at 2 among 5 elements moves 2..4
    // to 3..5.
    std::memmove(data_.get() + before + size, data_.get() + before, after);
    std::memcpy(data_.get() + before, element, size);
  }
  ++count_;
}

void QNTelemArray::remove(int index) {
  if (index < 0 || index >= count_) return;
  const size_t size = static_cast<size_t>(elemSize_);
  uint8_t* gap = data_.get() + static_cast<size_t>(index) * size;
  std::memmove(gap, gap + size, static_cast<size_t>(count_ - index - 1) * size);
  --count_;
}

void QNTelemArray::compact() {
  const int target = std::max(count_, growBy_);
  // With growBy 10, 12 elements in a capacity of 30 shrink to 12, as 18 places come free; in a
  // capacity of 20 only 8 would, so the block stays.
  if (capacity_ - target < growBy_) return;
  auto smaller =
      std::make_unique<uint8_t[]>(static_cast<size_t>(target) * static_cast<size_t>(elemSize_));
  std::memcpy(smaller.get(), data_.get(),
              static_cast<size_t>(count_) * static_cast<size_t>(elemSize_));
  data_ = std::move(smaller);
  capacity_ = target;
}
