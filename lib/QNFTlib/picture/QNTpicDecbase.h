// A decoder of some picture format into 32-bit pixels 0x00RRGGBB, which it owns until
// they are taken. Not a source of bytes: decoders read from a QNTpicSrcBase.
#pragma once

#include <cstdint>
#include <memory>

class QNTpicSrcBase;

class QNTpicDecbase {
 public:
  QNTpicDecbase() = default;
  QNTpicDecbase(const QNTpicDecbase&) = delete;
  QNTpicDecbase& operator=(const QNTpicDecbase&) = delete;
  virtual ~QNTpicDecbase() = default;

  // The largest picture any reader accepts: far above what a panel shows, small enough
  // that its buffer is always allocated safely.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;
  static bool sizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
  }

  virtual int decode(QNTpicSrcBase& source) = 0;

  // Sizes below 1 change nothing; the buffer is reused when it is large enough. Null when
  // the size is above the limit or the buffer cannot be had (the size then stays).
  uint32_t* allocate(int width, int height);
  // Hands the pixels to the caller (delete[]) and empties the decoder.
  uint32_t* takePixels();
  void takeFrom(QNTpicDecbase& other);

  const uint32_t* pixels() const { return pixels_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int capacity() const { return capacity_; }

 protected:
  uint32_t* writablePixels() { return pixels_.get(); }

 private:
  void clear();

  std::unique_ptr<uint32_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
  int capacity_ = 0;
};
