// A growable array of bytes that owns its storage, for assembling and receiving
// binary data (serial records, archive entries, decoded sections). Not a string: no
// terminating NUL is kept. No locks.
#pragma once

#include <cstdint>

class QNTbyteArray {
 public:
  QNTbyteArray() = default;
  QNTbyteArray(const QNTbyteArray&) = delete;
  QNTbyteArray& operator=(const QNTbyteArray&) = delete;
  ~QNTbyteArray() { delete[] data_; }

  uint8_t* data() const { return data_; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }

  // Becomes an exact-size copy of other (no storage when it is empty).
  void assign(const QNTbyteArray& other);
  // Extends the length by n (n >= 1) and returns the first new byte for the caller to
  // fill; null for n < 1.
  uint8_t* grow(int n);
  // Sets the length to n (negative: 0). Storage that is too small is replaced by
  // exactly n fresh bytes: the contents are not kept then.
  uint8_t* resize(int n);
  void dropTail(int n);
  void append(const void* bytes, int n);
  // Takes over other's storage and leaves other empty.
  void take(QNTbyteArray& other);
  // Hands the storage (delete[] it) to the caller and leaves the array empty.
  uint8_t* release();

 private:
  void reserveMore(int n);

  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t length_ = 0;
};
