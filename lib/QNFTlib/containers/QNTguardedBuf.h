// A heap buffer with a guard word behind its usable bytes, to reveal writes past the
// end during development and tests. Not a protection: an overrun is only detected
// when overrun() is asked, after the damage.
#pragma once

#include <cstdint>

class QNTguardedBuf {
 public:
  static constexpr uint32_t kGuard = 0x17273747;

  QNTguardedBuf() = default;
  QNTguardedBuf(const QNTguardedBuf&) = delete;
  QNTguardedBuf& operator=(const QNTguardedBuf&) = delete;
  ~QNTguardedBuf() { delete[] data_; }

  uint8_t* data() const { return data_; }
  int size() const { return size_; }

  // A fresh buffer of size usable bytes (null and size 0 for size <= 0).
  uint8_t* alloc(int size);
  // The buffer unchanged when it holds size bytes already, else a fresh one (the
  // contents are not kept).
  uint8_t* ensure(int size);
  bool overrun() const;

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};
