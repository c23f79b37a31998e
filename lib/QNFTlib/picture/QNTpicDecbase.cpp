/*
 * Manages a decoder's pixel buffer, reusing it between pictures and handing it over without
 * copying.
 */
#include "QNFTlib/picture/QNTpicDecbase.h"

#include <new>

uint32_t* QNTpicDecbase::allocate(int width, int height) {
  if (width < 1 || height < 1) return pixels_.get();
  if (!sizeAllowed(width, height)) return nullptr;
  // The limit of 2^26 pixels keeps this product inside an int.
  const int count = width * height;
  if (count > capacity_) {
    pixels_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(count)]);
    capacity_ = pixels_ ? count : 0;
    if (!pixels_) {
      width_ = height_ = 0;
      return nullptr;
    }
  }
  width_ = width;
  height_ = height;
  return pixels_.get();
}

// The pointer is left alone because both callers detach the buffer themselves; capacity 0 makes
// the next allocate get a new one.
void QNTpicDecbase::clear() { width_ = height_ = capacity_ = 0; }

uint32_t* QNTpicDecbase::takePixels() {
  clear();
  return pixels_.release();
}

void QNTpicDecbase::takeFrom(QNTpicDecbase& other) {
  pixels_ = std::move(other.pixels_);
  width_ = other.width_;
  height_ = other.height_;
  capacity_ = other.capacity_;
  other.clear();
}
