// An encoder of 32-bit pixels into some picture format, written to a byte destination.
// Not an owner of the pixels: it borrows them from the picture it encodes.
#pragma once

#include <cstdint>

class QNTpicDstBase;

class QNTpicEncbase {
 public:
  QNTpicEncbase() = default;
  QNTpicEncbase(const QNTpicEncbase&) = delete;
  QNTpicEncbase& operator=(const QNTpicEncbase&) = delete;
  virtual ~QNTpicEncbase() = default;

  virtual int encode(QNTpicDstBase& destination) = 0;
  // A stride below the width counts as the width.
  void setPicture(const uint32_t* pixels, int width, int height, int stride);

 protected:
  const uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};
