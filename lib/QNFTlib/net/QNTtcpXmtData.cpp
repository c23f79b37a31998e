/*
 * Copies the block once, then walks through it: consume moves position_ and remaining_ on, and
 * data offers the rest.
 */
#include "QNFTlib/net/QNTtcpXmtData.h"

#include <cstring>

QNTtcpXmtData::QNTtcpXmtData(const void* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return;
  copy_ = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
  std::memcpy(copy_.get(), bytes, static_cast<size_t>(length));
  position_ = copy_.get();
  remaining_ = length;
}

const uint8_t* QNTtcpXmtData::data(int32_t& count) {
  count = remaining_;
  return remaining_ == 0 ? nullptr : position_;
}

// Of 10 bytes, consume(4) leaves 6; then consume(6) or consume(-1) ends the item.
void QNTtcpXmtData::consume(int32_t n) {
  if (n < 0 || n >= remaining_) {
    remaining_ = 0;
    return;
  }
  position_ += n;
  remaining_ -= n;
}
