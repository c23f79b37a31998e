/*
 * Turns markers, texts and numbers into length-tagged items, all through putItem, which hands
 * header and data to the subclass's write. Shifting bytes out keeps the format independent of the
 * host's byte order.
 */
#include "QNFTlib/files/QNTwriteSerial3.h"

#include <cstring>

namespace {

void putLe32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

QNTwriteSerial3::~QNTwriteSerial3() = default;

int QNTwriteSerial3::putItem(uint32_t tag, int32_t length, const void* data) {
  if (data == nullptr || length < 0) length = 0;
  uint8_t header[kHeaderSize];
  putLe32(header, static_cast<uint32_t>(length));
  putLe32(header + 4, tag);
  const int written = write(kHeaderSize, header);
  // A failed header write stops the item before its data.
  if (written < 0 || length == 0) return written;
  return write(length, data);
}

int QNTwriteSerial3::putText(uint32_t tag, const char* text) {
  if (text == nullptr) text = "";
  // "ab" has length 3: header 03 00 00 00 and the tag, then 61 62 00.
  return putItem(tag, static_cast<int32_t>(std::strlen(text) + 1), text);
}

int QNTwriteSerial3::putNumber(uint32_t tag, int32_t value) {
  uint8_t bytes[4];
  putLe32(bytes, static_cast<uint32_t>(value));
  return putItem(tag, 4, bytes);
}
