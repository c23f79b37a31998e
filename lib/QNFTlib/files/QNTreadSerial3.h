// The reading side of the Serial3 record stream: reads item after item (length, tag,
// data) into its own item buffer and hands out the data bounded by the item's length.
// Refuses a negative length and any length beyond the bytes that remain before it
// allocates, so a damaged or hostile stream cannot make it allocate or copy more than
// the input holds. Not the byte source: QNTreadSer3fil and QNTreadSer3buf supply read().
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/containers/QNTbyteArray.h"

class QNTreadSerial3 {
 public:
  static constexpr int kHeaderSize = 8;

  QNTreadSerial3() = default;
  QNTreadSerial3(const QNTreadSerial3&) = delete;
  QNTreadSerial3& operator=(const QNTreadSerial3&) = delete;
  virtual ~QNTreadSerial3();

  // Up to n raw bytes into destination: the count read (0 at the end) or a negative code.
  virtual int read(int n, void* destination) = 0;

  // The next item: 1 (tag stored; data, if any, in the item buffer), 0 at the end of
  // the data (tag untouched), -4245 for a negative length, -4249 for an item cut short
  // or longer than what remains, or the source's own code.
  [[nodiscard]] int getItem(uint32_t& tag);

  // The item buffer: the data of the last item that had data. A marker leaves it.
  const uint8_t* data() const { return buffer_.data(); }
  int dataLength() const { return buffer_.length(); }
  // The length of the item read last (0 for a marker).
  int itemLength() const { return itemLength_; }
  // The last item as a text: up to its first NUL, never beyond its length.
  std::string itemText() const;
  // The last item as a 32-bit little-endian number: false unless its length is 4.
  bool itemNumber(int32_t& value) const;

 protected:
  // The bytes that remain in the source, or -1 when it cannot tell.
  virtual int64_t remaining() = 0;

 private:
  QNTbyteArray buffer_;
  int itemLength_ = 0;
};
