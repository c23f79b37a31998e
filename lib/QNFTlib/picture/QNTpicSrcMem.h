// A picture byte source on a memory block that the caller keeps. Not a copy.
#pragma once

#include "QNFTlib/picture/QNTpicSrcBase.h"

class QNTpicSrcMem : public QNTpicSrcBase {
 public:
  QNTpicSrcMem(const void* data, int size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  int read(void* buffer, int count) override;
  int rewind() override;

 private:
  const unsigned char* data_;
  int size_;
  int position_ = 0;
};
