/*
 * Reads a header, checks its length against what the source still holds, and only then sizes
 * buffer_ and fills it. itemText and itemNumber interpret that buffer within itemLength_, so they
 * describe the item read last.
 */
#include "QNFTlib/files/QNTreadSerial3.h"

#include <cstring>

#include "QNFTlib/files/QNTserial3Errors.h"

namespace {

// The largest item taken from a source that cannot tell its size.
constexpr int64_t kUnboundedItemMax = 1 << 20;

// Built byte by byte, whatever the host's byte order: 01 02 00 00 gives 513.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

QNTreadSerial3::~QNTreadSerial3() = default;

int QNTreadSerial3::getItem(uint32_t& tag) {
  uint8_t header[kHeaderSize];
  const int got = read(kHeaderSize, header);
  if (got < 1) return got;
  if (got != kHeaderSize) return QNNserial3Error::kCutShort;
  const auto length = static_cast<int32_t>(le32(header));
  tag = le32(header + 4);
  if (length < 0) return QNNserial3Error::kBadLength;
  // Cleared before the data is read, so an item that fails below leaves length 0 and itemText
  // gives an empty text.
  itemLength_ = 0;
  if (length == 0) return 1;
  const int64_t left = remaining();
  // With 10 bytes left, a length of 11 is refused; for a source of unknown size the limit is
  // 1048576.
  if ((left >= 0 && length > left) || (left < 0 && length > kUnboundedItemMax))
    return QNNserial3Error::kCutShort;
  uint8_t* into = buffer_.resize(length);
  const int n = read(length, into);
  if (n < 0) return n;
  if (n != length) return QNNserial3Error::kCutShort;
  itemLength_ = length;
  return 1;
}

std::string QNTreadSerial3::itemText() const {
  if (itemLength_ <= 0) return {};
  const auto* begin = reinterpret_cast<const char*>(buffer_.data());
  const void* nul = std::memchr(begin, '\0', static_cast<size_t>(itemLength_));
  const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - begin)
                                  : static_cast<size_t>(itemLength_);
  return std::string(begin, n);
}

bool QNTreadSerial3::itemNumber(int32_t& value) const {
  if (itemLength_ != 4) return false;
  value = static_cast<int32_t>(le32(buffer_.data()));
  return true;
}
