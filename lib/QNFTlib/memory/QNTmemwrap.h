// A view of bytes owned by someone else: a block, another memory object's bytes or a
// text without its NUL. Owns nothing; the bytes must outlive the view.
#pragma once

#include <cstdint>

#include "QNFTlib/memory/QNTmemobase.h"

class QNTmemwrap : public QNTmemobase {
 public:
  QNTmemwrap() = default;
  // Nothing when size is 0 or data null.
  QNTmemwrap(const void* data, uint64_t size) { assign(data, size); }
  explicit QNTmemwrap(const QNTmemobase& other) { assign(other); }
  // The characters without the NUL; nothing for a null or empty text.
  explicit QNTmemwrap(const char* text) { assign(text); }

  void assign(const void* data, uint64_t size);
  void assign(const QNTmemobase& other);
  void assign(const char* text);

  const uint8_t* data() const override { return data_; }
  uint64_t size() const override { return size_; }

 private:
  uint64_t size_ = 0;
  const uint8_t* data_ = nullptr;
};
