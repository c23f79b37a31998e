// The writing side of the Serial3 record stream: a flat sequence of items, each a
// signed 32-bit length, an unsigned 32-bit tag (both little-endian) and that many data
// bytes. Writes markers, texts with their NUL and raw data; what the tags mean is up
// to the user. Not the byte sink: QNTwriteSer3fil and QNTwriteSer3buf supply write().
#pragma once

#include <cstdint>

class QNTwriteSerial3 {
 public:
  static constexpr int kHeaderSize = 8;

  QNTwriteSerial3() = default;
  QNTwriteSerial3(const QNTwriteSerial3&) = delete;
  QNTwriteSerial3& operator=(const QNTwriteSerial3&) = delete;
  virtual ~QNTwriteSerial3();

  // Writes n raw bytes: 0 or a negative code.
  virtual int write(int n, const void* data) = 0;

  // One item; a null data pointer or a negative length writes an item of length 0.
  int putItem(uint32_t tag, int32_t length, const void* data);
  // The text with its NUL as one item; a null text is the empty text.
  int putText(uint32_t tag, const char* text);
  // A 32-bit number as a 4-byte little-endian item.
  int putNumber(uint32_t tag, int32_t value);
  // An item of length 0.
  int putMarker(uint32_t tag) { return putItem(tag, 0, nullptr); }
};
