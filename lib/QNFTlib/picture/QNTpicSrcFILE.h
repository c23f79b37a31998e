// A picture byte source on a stream that the caller opened and keeps: it is not closed
// here. Not for file names (QNTpicSrcFilnam).
#pragma once

#include <cstdio>

#include "QNFTlib/picture/QNTpicSrcBase.h"

class QNTpicSrcFILE : public QNTpicSrcBase {
 public:
  explicit QNTpicSrcFILE(std::FILE* file) : file_(file) {}

  int read(void* buffer, int count) override;
  int rewind() override;
  bool isOpen() const { return file_ != nullptr; }

 protected:
  std::FILE* file_;
};
