// A Serial3 reader over a file that it opens and owns (closed by close() or the
// destructor). Absolute unit paths resolve under the unit root. Not a writer.
#pragma once

#include <cstdio>

#include "QNFTlib/files/QNTreadSerial3.h"

class QNTreadSer3fil : public QNTreadSerial3 {
 public:
  QNTreadSer3fil() = default;
  ~QNTreadSer3fil() override;

  // Closes the open file; a null or empty path leaves the stream closed (0); else
  // opens it for reading: 0 or -4247.
  [[nodiscard]] int open(const char* path);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  FILE* file() const { return file_; }

  // -4246 when no file is open, -4243 when the read failed, else the count read
  // (fewer than n at the end of the file).
  [[nodiscard]] int read(int n, void* destination) override;

 protected:
  int64_t remaining() override;

 private:
  FILE* file_ = nullptr;
};
