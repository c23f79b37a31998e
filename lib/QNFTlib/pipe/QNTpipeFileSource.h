// The first stage of a chain that reads a file. A file that cannot be opened still makes
// a stage, which fails with -7048 on its first step; a read error ends the stream like
// the end of the file. Absolute unit paths resolve under the unit root. Not for devices:
// the flash programmer opens those through the platform layer.
#pragma once

#include <cstdio>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTpipeFileSource : public QNTpipeProcessor {
 public:
  explicit QNTpipeFileSource(const char* path);
  ~QNTpipeFileSource() override;

  // The bytes read, 0 at the end, or -7048.
  [[nodiscard]] int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;
  bool isOpen() const { return file_ != nullptr; }

 private:
  FILE* file_;
};
