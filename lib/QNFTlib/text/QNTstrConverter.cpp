/*
 * Holds the output buffer that derived converters write to, and keeps size_ equal to its allocated
 * bytes.
 */
#include "QNFTlib/text/QNTstrConverter.h"

#include <cstring>

#include "QNFTlib/text/QNTtextErrors.h"

QNTstrConverter::QNTstrConverter(size_t initialSize)
    : buffer_(new char[initialSize]), size_(initialSize) {
  buffer_[0] = 0;
}

QNTstrConverter::~QNTstrConverter() { delete[] buffer_; }

void QNTstrConverter::ensure(size_t needed, size_t newSize) {
  if (needed <= size_) return;
  char* fresh = new char[newSize];
  delete[] buffer_;
  buffer_ = fresh;
  size_ = newSize;
  buffer_[0] = 0;
}

void QNTstrConverter::grow() {
  char* fresh = new char[2 * size_];
  // The whole buffer is copied because the used length is not known here; a pointer into the old
  // one must be set again afterwards.
  std::memcpy(fresh, buffer_, size_);
  delete[] buffer_;
  buffer_ = fresh;
  size_ *= 2;
}

int QNTstrConverter::nullText() {
  buffer_[0] = 0;
  return kCharsetNullText;
}
