/*
 * Keeps bytes in a heap buffer that it replaces as a whole. Each change of size obtains the new
 * block first, copies what is wanted, then releases the old one, so for a moment both exist. data_
 * and size_ change together: without a block the size is 0.
 */
#include "QNFTlib/memory/QNTmemjunk.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint8_t* allocate(uint64_t size) {
  if (size == 0 || !QNFfitsInAddressSpace(size)) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<size_t>(size)];
}

}  // namespace

QNTmemjunk::QNTmemjunk(uint64_t size) {
  data_ = allocate(size);
  if (data_ != nullptr) size_ = size;
}

void QNTmemjunk::release() {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
}

void QNTmemjunk::copyFrom(const void* data, uint64_t size) {
  // Copy before freeing: the source may be this object's own buffer.
  uint8_t* copy = data == nullptr ? nullptr : allocate(size);
  if (copy != nullptr) std::memcpy(copy, data, static_cast<size_t>(size));
  release();
  data_ = copy;
  if (copy != nullptr) size_ = size;
}

void QNTmemjunk::assign(const QNTmemobase& other) { copyFrom(other.data(), other.size()); }

void QNTmemjunk::assign(const char* text) {
  if (text == nullptr) {
    release();
    return;
  }
  copyFrom(text, std::strlen(text) + 1);
}

// With keep, going from 4 to 10 bytes copies 4 and leaves the last 6 uninitialised; going from 10
// to 4 copies the first 4.
int QNTmemjunk::resize(uint64_t size, bool keep) {
  if (size == 0) {
    release();
    return 0;
  }
  uint8_t* fresh = allocate(size);
  if (fresh != nullptr && keep && data_ != nullptr)
    std::memcpy(fresh, data_, static_cast<size_t>(std::min(size, size_)));
  release();
  data_ = fresh;
  if (fresh == nullptr) return 0;
  size_ = size;
  return 1;
}

void QNTmemjunk::fill(uint8_t byte) {
  if (data_ != nullptr) std::memset(data_, byte, static_cast<size_t>(size_));
}
