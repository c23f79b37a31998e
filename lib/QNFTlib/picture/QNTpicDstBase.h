// A destination of the bytes an encoder produces: a named file or a growing memory
// block (the derived kinds), with a scratch buffer. Not an encoder.
#pragma once

#include <memory>

class QNTpicDstBase {
 public:
  QNTpicDstBase() = default;
  QNTpicDstBase(const QNTpicDstBase&) = delete;
  QNTpicDstBase& operator=(const QNTpicDstBase&) = delete;
  virtual ~QNTpicDstBase() = default;

  // Non-zero when every byte was taken.
  virtual int write(const void* data, int count) = 0;
  // The scratch buffer with exactly size usable bytes.
  unsigned char* getBuffer(int size);
  // Null data writes from the scratch buffer when it holds count bytes (else 0).
  int writeFrom(const void* data, int count);

 private:
  std::unique_ptr<unsigned char[]> buffer_;
  int bufferSize_ = 0;
};
