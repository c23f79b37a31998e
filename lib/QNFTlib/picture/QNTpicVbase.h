// A writable view of 32-bit pixels: the read-only view plus filling, copying and
// setting pixels. Owns nothing (QNTpicture owns its buffer).
#pragma once

#include "QNFTlib/picture/QNTpicCbase.h"

class QNTpicVbase : public QNTpicCbase {
 public:
  QNTpicVbase() = default;
  QNTpicVbase(uint32_t* pixels, int width, int height, int stride) {
    set(pixels, width, height, stride);
  }
  QNTpicVbase(QNTpicVbase& source, int x, int y, int width, int height);

  bool set(uint32_t* pixels, int width, int height, int stride);
  void fill(uint32_t value);
  // False unless both have pixels and the same size.
  bool copyFrom(const QNTpicCbase& source);
  void setPixel(int x, int y, uint32_t value);
  uint32_t* pixelAt(int x, int y) {
    return writable_ != nullptr && contains(x, y) ? writable_ + index(x, y) : nullptr;
  }
  [[nodiscard]] int process(QNTpicprocC& processor);
  uint32_t* writable() { return writable_; }

 protected:
  void onSet() override;

 private:
  uint32_t* writable_ = nullptr;
  uint32_t* candidate_ = nullptr;
};
