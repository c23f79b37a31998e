/*
 * Manages one heap block through data_, capacity_ and length_. Appending goes through grow, which
 * has reserveMore make spare room, while assign and resize allocate exact sizes. Bytes that grow
 * adds are uninitialised until the caller fills them, and a pointer into the block is stale once
 * the block is replaced.
 */
#include "QNFTlib/containers/QNTbyteArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

void QNTbyteArray::assign(const QNTbyteArray& other) {
  // Copy before freeing: other may be this array.
  const int32_t n = other.length_;
  uint8_t* copy = n > 0 ? new uint8_t[n] : nullptr;
  if (n > 0) std::memcpy(copy, other.data_, n);
  delete[] data_;
  data_ = copy;
  capacity_ = n;
  length_ = n;
}

// Makes room for n more bytes: the capacity becomes twice (capacity + n), at least 100.
void QNTbyteArray::reserveMore(int n) {
  if (n <= capacity_ - length_) return;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (int64_t{length_} + n > kMax) throw std::bad_alloc();
  // Adding 1 byte to a full array of 100 gives (100 + 1) * 2 = 202. The 64-bit sum cannot overflow
  // before it is cut to kMax.
  const int64_t wanted = std::max<int64_t>((int64_t{capacity_} + n) * 2, 100);
  const int32_t cap = static_cast<int32_t>(std::min(wanted, kMax));
  // The old block is freed only after this succeeds, so a throwing new leaves the array unchanged.
  auto* bigger = new uint8_t[cap];
  if (length_ > 0) std::memcpy(bigger, data_, length_);
  delete[] data_;
  data_ = bigger;
  capacity_ = cap;
}

uint8_t* QNTbyteArray::grow(int n) {
  if (n < 1) return nullptr;
  reserveMore(n);
  uint8_t* first = data_ + length_;
  length_ += n;
  return first;
}

uint8_t* QNTbyteArray::resize(int n) {
  n = std::max(n, 0);
  if (capacity_ < n) {
    delete[] data_;
    // Cleared before allocating: if new throws, the destructor must not free the old block again.
    data_ = nullptr;
    capacity_ = 0;
    data_ = new uint8_t[n];
    capacity_ = n;
  }
  length_ = n;
  return data_;
}

void QNTbyteArray::dropTail(int n) {
  if (n < 1) return;
  length_ = n >= length_ ? 0 : length_ - n;
}

void QNTbyteArray::append(const void* bytes, int n) {
  if (n < 1 || bytes == nullptr) return;
  // Bytes from our own storage must be found again after growing moved it.
  const auto from = reinterpret_cast<uintptr_t>(bytes);
  const auto begin = reinterpret_cast<uintptr_t>(data_);
  const bool own = data_ != nullptr && from >= begin && from < begin + length_;
  const int32_t offset = own ? static_cast<int32_t>(from - begin) : 0;
  uint8_t* target = grow(n);
  std::memmove(target, own ? data_ + offset : bytes, n);
}

void QNTbyteArray::take(QNTbyteArray& other) {
  // Taking from itself would free the storage and leave the array empty.
  if (&other == this) return;
  delete[] data_;
  data_ = other.data_;
  capacity_ = other.capacity_;
  length_ = other.length_;
  other.data_ = nullptr;
  other.capacity_ = 0;
  other.length_ = 0;
}

uint8_t* QNTbyteArray::release() {
  uint8_t* bytes = data_;
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  return bytes;
}
