// A bounded reader of the shared records' byte forms (phonebook entries, call-history
// records): NUL-terminated texts and little-endian numbers taken in order from a
// caller's bytes, each read checking that its bytes are there. Not an owner: the bytes
// must outlive the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Each is false, with the target and the position unchanged, when the value is
  // not all there (for a text: no NUL before the end).
  bool text(QNTastr& out);
  bool u8(uint8_t& out);
  bool u32(uint32_t& out);
  bool i32(int32_t& out);

  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool atEnd() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
