// A read-only view of 32-bit pixels 0x00RRGGBB: pointer, width, height and row stride
// (in pixels, never below the width). Owns nothing. Invalid values make the view empty.
#pragma once

#include <cstdint>

class QNTpicDecbase;
class QNTpicprocC;

class QNTpicCbase {
 public:
  QNTpicCbase() = default;
  QNTpicCbase(const uint32_t* pixels, int width, int height, int stride) {
    set(pixels, width, height, stride);
  }
  // The rectangle of source; empty unless it lies inside.
  QNTpicCbase(const QNTpicCbase& source, int x, int y, int width, int height);
  explicit QNTpicCbase(const QNTpicDecbase& decoder) { setFromDecoder(decoder); }
  QNTpicCbase(const QNTpicCbase&) = delete;
  QNTpicCbase& operator=(const QNTpicCbase&) = delete;
  virtual ~QNTpicCbase() = default;

  bool set(const uint32_t* pixels, int width, int height, int stride);
  void assign(const QNTpicCbase& other) {
    set(other.pixels_, other.width_, other.height_, other.stride_);
  }
  bool setFromDecoder(const QNTpicDecbase& decoder);
  // Width or height 0 or less reaches to the edge.
  bool clip(const QNTpicCbase& source, int x, int y, int width, int height);

  int index(int x, int y) const { return contains(x, y) ? x + y * stride_ : -1; }
  const uint32_t* pixelAt(int x, int y) const {
    return contains(x, y) ? pixels_ + index(x, y) : nullptr;
  }
  bool contains(int x, int y) const {
    return pixels_ != nullptr && x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  bool containsRect(int x, int y, int width, int height) const;
  [[nodiscard]] int process(QNTpicprocC& processor) const;

  bool isEmpty() const { return pixels_ == nullptr; }
  const uint32_t* pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }

 protected:
  virtual void onSet() {}
  void clear();

 private:
  const uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};
