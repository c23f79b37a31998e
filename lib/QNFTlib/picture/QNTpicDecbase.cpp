#include "QNFTlib/picture/QNTpicDecbase.h"

#include <climits>

uint32_t* QNTpicDecbase::allocate(int width, int height) {
  if (width < 1 || height < 1 || width > INT_MAX / height) return pixels_.get();
  const int count = width * height;
  if (count > capacity_) {
    pixels_.reset(new uint32_t[static_cast<size_t>(count)]);
    capacity_ = count;
  }
  width_ = width;
  height_ = height;
  return pixels_.get();
}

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
