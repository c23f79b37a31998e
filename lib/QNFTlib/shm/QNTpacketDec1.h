// Recovers the frames of a byte stream framed by QNTpacketEnc1. Received bytes are
// put() in; once a complete frame is at the front, its payload lies at payload() until
// dropFrame(). A header that is not C5 39 with a length of 1 or more throws away every
// byte buffered so far and counts one bad header; the stream resynchronises with the
// bytes that arrive next. Not for sending: that is QNTpacketEnc1.
#pragma once

#include <cstdint>

#include "QNFTlib/shm/QNTframeBuffer.h"
#include "QNFTlib/shm/QNTframeFormat.h"

class QNTpacketDec1 {
 public:
  // A buffer of capacity bytes, at least 100.
  explicit QNTpacketDec1(int capacity);
  virtual ~QNTpacketDec1() = default;

  // Appends received bytes and checks the front; the payload length of a complete
  // frame at the front, else 0; -1 without data or for n below 1.
  [[nodiscard]] int put(const void* data, int n);
  // The same check without new bytes.
  int check();
  // The payload length when a complete frame is at the front, else 0.
  int frameLength() const;
  // Removes the complete frame at the front and checks the next one; its payload
  // length when it is complete, else 0.
  int dropFrame();
  // Forgets every byte and the bad-header count.
  void reset();

  const uint8_t* payload() const { return buffer_.data() + kFrameHeaderSize; }
  int length() const { return buffer_.length(); }
  int badHeaders() const { return badHeaders_; }

 private:
  bool frameComplete() const;

  QNTframeBuffer buffer_;
  int frameLength_ = 0;
  int badHeaders_ = 0;
};
