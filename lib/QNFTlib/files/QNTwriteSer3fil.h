// A Serial3 writer into a file that it creates or empties and owns (closed by close()
// or the destructor). Not a safe replacement of a file: callers that must never leave
// a cut-short file write into memory (QNTwriteSer3buf) and replace the file with
// QNTsyncedFile. Absolute unit paths resolve under the unit root.
#pragma once

#include <cstdio>

#include "QNFTlib/files/QNTwriteSerial3.h"

class QNTwriteSer3fil : public QNTwriteSerial3 {
 public:
  QNTwriteSer3fil() = default;
  ~QNTwriteSer3fil() override;

  // Closes the open file; a null or empty path leaves the stream closed (0); else
  // creates or empties the file: 0 or -4248.
  [[nodiscard]] int open(const char* path);
  // 0, or the close's failure as -4244.
  [[nodiscard]] int close();
  bool isOpen() const { return file_ != nullptr; }
  FILE* file() const { return file_; }

  // -4246 when no file is open, -4244 when fewer bytes were stored, else 0.
  [[nodiscard]] int write(int n, const void* data) override;

 private:
  FILE* file_ = nullptr;
};
