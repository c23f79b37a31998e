/*
 * Points at foreign bytes without copying them; every assign ends in the first, which turns null
 * or size 0 into an empty view.
 */
#include "QNFTlib/memory/QNTmemwrap.h"

#include <cstring>

void QNTmemwrap::assign(const void* data, uint64_t size) {
  if (data == nullptr || size == 0) {
    data_ = nullptr;
    size_ = 0;
    return;
  }
  data_ = static_cast<const uint8_t*>(data);
  size_ = size;
}

void QNTmemwrap::assign(const QNTmemobase& other) { assign(other.data(), other.size()); }

void QNTmemwrap::assign(const char* text) { assign(text, text == nullptr ? 0 : std::strlen(text)); }
