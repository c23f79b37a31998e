// A picture byte destination that creates a named file (a unit path) and closes it in
// its destructor. Not for streams.
#pragma once

#include <cstdio>

#include "QNFTlib/picture/QNTpicDstBase.h"

class QNTpicDstFilnam : public QNTpicDstBase {
 public:
  explicit QNTpicDstFilnam(const char* fileName);
  ~QNTpicDstFilnam() override;

  // 0 without a file, else whether all bytes were written.
  int write(const void* data, int count) override;
  bool isOpen() const { return file_ != nullptr; }
  // Closes the file; false when the last bytes could not be written.
  bool close();

 private:
  std::FILE* file_;
};
