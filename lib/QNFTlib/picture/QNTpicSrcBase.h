// A source of bytes for the picture decoders: a named file, an open stream or a memory
// block (the derived kinds), with a scratch buffer for block reads. Not a decoder.
#pragma once

#include <memory>

class QNTpicSrcBase {
 public:
  QNTpicSrcBase() = default;
  QNTpicSrcBase(const QNTpicSrcBase&) = delete;
  QNTpicSrcBase& operator=(const QNTpicSrcBase&) = delete;
  virtual ~QNTpicSrcBase() = default;

  // Bytes read into buffer, or skipped when buffer is null; -1 without data.
  virtual int read(void* buffer, int count) = 0;
  virtual int rewind() = 0;
  // Reads up to count bytes into the scratch buffer; count becomes the result.
  const unsigned char* readBlock(int& count);

 private:
  std::unique_ptr<unsigned char[]> buffer_;
  int bufferCapacity_ = 0;
};
