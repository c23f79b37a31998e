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

  virtual int decode(QNTpicSrcBase& source) = 0;

  // Sizes below 1 change nothing; the buffer is reused when it is large enough.
  uint32_t* allocate(int width, int height);
  // Hands the pixels to the caller (delete[]) and empties the decoder.
  uint32_t* takePixels();
  void takeFrom(QNTpicDecbase& other);

  const uint32_t* pixels() const { return pixels_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int capacity() const { return capacity_; }

 private:
  void clear();

  std::unique_ptr<uint32_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
  int capacity_ = 0;
};
