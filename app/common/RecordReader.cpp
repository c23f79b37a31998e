/*
 * Reads values in order from a byte range, checking the size before each step, so the position
 * never passes the end and remaining() cannot wrap below zero.
 */
#include "app/common/RecordReader.h"

#include <cstring>

bool RecordReader::text(QNTastr& out) {
  if (atEnd()) return false;
  const auto* at = reinterpret_cast<const char*>(data_ + pos_);
  const void* nul = std::memchr(at, 0, remaining());
  if (nul == nullptr) return false;
  const size_t n = static_cast<size_t>(static_cast<const char*>(nul) - at);
  if (n == 0) {
    out.clear();
  } else {
    out.assign(at, static_cast<int>(n));
  }
  // The NUL is skipped too: "ab" moves the position by 3.
  pos_ += n + 1;
  return true;
}

bool RecordReader::u8(uint8_t& out) {
  if (remaining() < 1) return false;
  out = data_[pos_++];
  return true;
}

bool RecordReader::u32(uint32_t& out) {
  if (remaining() < 4) return false;
  const uint8_t* p = data_ + pos_;
  // Built byte by byte, whatever the host's byte order: 01 02 00 00 gives 513.
  out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  pos_ += 4;
  return true;
}

bool RecordReader::i32(int32_t& out) {
  uint32_t bits = 0;
  if (!u32(bits)) return false;
  out = static_cast<int32_t>(bits);
  return true;
}
