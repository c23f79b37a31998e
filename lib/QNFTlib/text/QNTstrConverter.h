// Base of the character-set converters: each converter owns an output buffer that
// `convert` fills from a NUL-terminated text and `result` hands out; the buffer is
// reused and grown by later conversions. Whatever a conversion returns, the buffer
// holds a NUL-terminated text afterwards. Not for streaming: every call converts one
// whole text. Converters are plain members or locals, never deleted through the base.
#pragma once

#include <cstddef>

class QNTstrConverter {
 public:
  QNTstrConverter(const QNTstrConverter&) = delete;
  QNTstrConverter& operator=(const QNTstrConverter&) = delete;

  const char* result() const { return buffer_; }

 protected:
  explicit QNTstrConverter(size_t initialSize);
  ~QNTstrConverter();

  // Replaces the buffer, dropping its contents, by one of newSize bytes when fewer
  // than needed bytes are allocated.
  void ensure(size_t needed, size_t newSize);
  // Doubles the buffer, keeping its contents.
  void grow();
  // Empties the result and reports a null input text.
  int nullText();

  char* buffer_;
  size_t size_;
};
