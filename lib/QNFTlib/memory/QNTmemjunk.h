// A buffer of bytes that the object owns, of a size fixed at construction or by
// resize, for holding a copy of another memory object or a text. The bytes of a new
// buffer are not initialised (fill sets them). An allocation that fails leaves the
// object without bytes rather than throwing.
#pragma once

#include <cstdint>

#include "QNFTlib/memory/QNTmemobase.h"

class QNTmemjunk : public QNTmemobase {
 public:
  // Size 0 gives no buffer.
  explicit QNTmemjunk(uint64_t size = 0);
  QNTmemjunk(const QNTmemjunk&) = delete;
  QNTmemjunk& operator=(const QNTmemjunk&) = delete;
  ~QNTmemjunk() override { delete[] data_; }

  // A copy of the other object's bytes (other may be this object).
  void assign(const QNTmemobase& other);
  // A copy of the text with its NUL; a null text frees the buffer.
  void assign(const char* text);
  // A new buffer of size bytes; with keep, the first min(old, new) bytes are copied.
  // Size 0 frees the buffer and gives 0; otherwise 1 when the buffer was obtained, 0
  // when not (the object then has no bytes).
  int resize(uint64_t size, bool keep);
  void fill(uint8_t byte);

  uint8_t* bytes() { return data_; }
  const uint8_t* data() const override { return data_; }
  uint64_t size() const override { return size_; }

 private:
  void release();
  void copyFrom(const void* data, uint64_t size);

  uint64_t size_ = 0;
  uint8_t* data_ = nullptr;
};
