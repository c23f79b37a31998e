/*
 * Places a four-byte guard directly behind the usable bytes: alloc writes it, and overrun reads it
 * back at data_ + size_ and compares it with kGuard.
 */
#include "QNFTlib/containers/QNTguardedBuf.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// The guard is stored little-endian whatever the host, so a dump reads the same.
void putGuard(uint8_t* at) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(QNTguardedBuf::kGuard >> (8 * i));
}

uint32_t getGuard(const uint8_t* at) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= uint32_t{at[i]} << (8 * i);
  return word;
}

}  // namespace

uint8_t* QNTguardedBuf::alloc(int size) {
  delete[] data_;
  // Emptied first, so that a throwing allocation leaves no freed pointer behind.
  data_ = nullptr;
  size_ = 0;
  if (size <= 0) return nullptr;
  if (size > std::numeric_limits<int32_t>::max() - 4) throw std::bad_alloc();
  data_ = new uint8_t[size + 4];
  size_ = size;
  putGuard(data_ + size);
  return data_;
}

uint8_t* QNTguardedBuf::ensure(int size) {
  // size_ keeps the larger value here, since it also locates the guard.
  if (size <= size_) return data_;
  return alloc(size);
}

bool QNTguardedBuf::overrun() const {
  return data_ != nullptr && getGuard(data_ + size_) != kGuard;
}
