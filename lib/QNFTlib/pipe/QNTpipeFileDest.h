// The last stage of a chain that writes the stream into a file, created or truncated.
// A file that cannot be opened still makes a stage, which fails with -7048 on its first
// step; a short write fails with -7046 and takes nothing. Absolute unit paths resolve
// under the unit root. Not for flash devices: QNTvknSwUpdPrg writes those block by block.
#pragma once

#include <cstdio>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTpipeFileDest : public QNTpipeProcessor {
 public:
  explicit QNTpipeFileDest(const char* path);
  ~QNTpipeFileDest() override;

  [[nodiscard]] int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;
  bool isOpen() const { return file_ != nullptr; }

 private:
  FILE* file_;
};
