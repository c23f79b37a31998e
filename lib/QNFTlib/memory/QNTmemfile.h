// A regular file mapped read-only into memory, for handing a whole file to an encoder
// or a parser without reading it into a buffer. Symbolic links are refused, so a
// path names exactly the file it points at. The mapping is shared: a change of the
// file by another writer shows through, and a file cut short while mapped faults on
// access, so map only files that nobody rewrites in place. Paths are unit paths.
#pragma once

#include <cstdint>

#include "QNFTlib/memory/QNTmemobase.h"

class QNTmemfile : public QNTmemobase {
 public:
  QNTmemfile() = default;
  QNTmemfile(const QNTmemfile&) = delete;
  QNTmemfile& operator=(const QNTmemfile&) = delete;
  ~QNTmemfile() override { close(); }

  // Closes what was open, then maps the file: 0 or a code of QNTmemoryErrors.h, after
  // which the object is closed. An empty file opens without a mapping, with size 0
  // and data pointing at a zero byte.
  [[nodiscard]] int open(const char* path);
  void close();
  bool isOpen() const { return data_ != nullptr; }

  const uint8_t* data() const override { return data_; }
  uint64_t size() const override { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  void* mapping_ = nullptr;
  const uint8_t* data_ = nullptr;
};
