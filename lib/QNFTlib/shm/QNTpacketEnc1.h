// Frames payloads for a byte stream: each payload is sent behind the marker C5 39 and
// its length (16 bits, big-endian, 1 to 65535). The user sends from the front of the
// buffer and reports with consume() how much went out. Not for reading frames back:
// that is QNTpacketDec1.
#pragma once

#include <cstdint>

#include "QNFTlib/shm/QNTframeBuffer.h"

class QNTpacketEnc1 {
 public:
  // A buffer of capacity bytes, at least 100.
  explicit QNTpacketEnc1(int capacity);

  // Appends n bytes as they are; the new length, or -1 without data or for n below 0.
  [[nodiscard]] int appendRaw(const void* data, int n);
  // Appends the header and the payload; the new length, or -1 without a payload or
  // for n outside 1 to 65535.
  [[nodiscard]] int appendFrame(const void* payload, int n);
  // Removes the first n bytes (those that were sent); the remaining length.
  int consume(int n);

  const uint8_t* data() const { return buffer_.data(); }
  int length() const { return buffer_.length(); }
  int capacity() const { return buffer_.capacity(); }

 private:
  QNTframeBuffer buffer_;
};
