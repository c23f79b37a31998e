// The last stage of a chain that collects the whole stream in memory, always followed by
// a NUL byte so that a text stream reads as NUL-terminated text. For short streams such
// as a version file: the caller bounds what it lets through, and the stage itself refuses
// (-7047) to grow beyond kMaxLength bytes. Not for images: see QNTpipeBlockDest.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/pipe/QNTpipeProcessor.h"

class QNTpipeMemDest : public QNTpipeProcessor {
 public:
  static constexpr int32_t kMinCapacity = 1000;
  static constexpr int32_t kMaxLength = 64 * 1024 * 1024;

  // Raises any capacity below kMinCapacity to kMinCapacity.
  explicit QNTpipeMemDest(int capacity);

  [[nodiscard]] int32_t process(QNTpipeSrc& in, QNTpipeDst& out) override;

  const char* buffer() const { return reinterpret_cast<const char*>(buffer_.get()); }
  int32_t capacity() const { return capacity_; }
  int32_t length() const { return length_; }

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t capacity_;
  int32_t length_ = 0;
};
