// The growing byte buffer under the packet framers: bytes are appended at the end and
// taken from the front. Not for general use: it grows by the framers' rule (length +
// 2 x n when n more bytes do not fit) and never shrinks.
#pragma once

#include <cstdint>
#include <memory>

class QNTframeBuffer {
 public:
  explicit QNTframeBuffer(int capacity);

  void append(const uint8_t* data, int n);
  // Removes the first n bytes (0 <= n <= length).
  void dropFront(int n);
  void clear() { length_ = 0; }

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  int length() const { return length_; }
  int capacity() const { return capacity_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  int capacity_;
  int length_ = 0;
};
