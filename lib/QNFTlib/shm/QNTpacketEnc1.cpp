/*
 * Queues framed or raw bytes for sending; what consume() leaves moves to the front of the buffer.
 */
#include "QNFTlib/shm/QNTpacketEnc1.h"

#include "QNFTlib/shm/QNTframeFormat.h"
#include "QNFTlib/shm/QNTshmErrors.h"

QNTpacketEnc1::QNTpacketEnc1(int capacity) : buffer_(capacity) {}

int QNTpacketEnc1::appendRaw(const void* data, int n) {
  if (data == nullptr || n < 0) return kFrameBadArgument;
  buffer_.append(static_cast<const uint8_t*>(data), n);
  return buffer_.length();
}

int QNTpacketEnc1::appendFrame(const void* payload, int n) {
  if (payload == nullptr || n < 1 || n > kFrameMaxPayload) return kFrameBadArgument;
  // A payload of 300 bytes gets the header C5 39 01 2C.
  const uint8_t header[kFrameHeaderSize] = {
      kFrameMarker0, kFrameMarker1, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)};
  buffer_.append(header, kFrameHeaderSize);
  buffer_.append(static_cast<const uint8_t*>(payload), n);
  return buffer_.length();
}

int QNTpacketEnc1::consume(int n) {
  // Reporting more than is buffered empties the buffer; n below 1 changes nothing.
  if (n >= buffer_.length()) {
    buffer_.clear();
  } else if (n >= 1) {
    buffer_.dropFront(n);
  }
  return buffer_.length();
}
