/*
 * Collects stream bytes and validates a header once it is at the front; frameLength_ then stays
 * set until the frame is dropped, so put() may deliver a frame in pieces.
 */
#include "QNFTlib/shm/QNTpacketDec1.h"

#include "QNFTlib/shm/QNTframeFormat.h"
#include "QNFTlib/shm/QNTshmErrors.h"

QNTpacketDec1::QNTpacketDec1(int capacity) : buffer_(capacity) {}

int QNTpacketDec1::put(const void* data, int n) {
  if (data == nullptr || n < 1) return kFrameBadArgument;
  buffer_.append(static_cast<const uint8_t*>(data), n);
  return check();
}

int QNTpacketDec1::check() {
  if (buffer_.length() < kFrameHeaderSize) return 0;
  if (frameLength_ == 0) {
    const uint8_t* h = buffer_.data();
    // The bytes 01 2C announce 1 x 256 + 44 = 300.
    const int announced = (h[2] << 8) | h[3];
    if (h[0] != kFrameMarker0 || h[1] != kFrameMarker1 || announced == 0) {
      buffer_.clear();
      ++badHeaders_;
      return 0;
    }
    frameLength_ = announced;
  }
  return frameLength();
}

int QNTpacketDec1::frameLength() const { return frameComplete() ? frameLength_ : 0; }

int QNTpacketDec1::dropFrame() {
  if (frameComplete()) {
    buffer_.dropFront(kFrameHeaderSize + frameLength_);
    // Zero makes check() read the bytes now at the front as a new header.
    frameLength_ = 0;
  }
  return check();
}

void QNTpacketDec1::reset() {
  buffer_.clear();
  frameLength_ = 0;
  badHeaders_ = 0;
}

bool QNTpacketDec1::frameComplete() const {
  return frameLength_ > 0 && buffer_.length() >= kFrameHeaderSize + frameLength_;
}
