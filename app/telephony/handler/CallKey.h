// The key under which the call-state handler keeps its call states: 121 bytes with no
// gaps, compared byte by byte (as memcmp), so the all-zero key sorts first. A key is
// built from zero; peerIp and the 42 reserved bytes behind it come from a 46-byte
// address block, peerPort, ssrc and requestId are set only when non-zero. Integers in
// host order. An in-memory key only: it never leaves the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 46-byte address block of a key: an IPv4 address (host order) in its first four
// bytes, the rest zero.
struct AddressBlock {
  static constexpr size_t kSize = 46;
  uint8_t bytes[kSize] = {};

  static AddressBlock of(uint32_t ip);
  uint32_t ip() const;
  bool operator==(const AddressBlock& other) const {
    return std::memcmp(bytes, other.bytes, kSize) == 0;
  }
};

class CallKey {
 public:
  static constexpr size_t kSize = 121;
  static constexpr size_t kPeerIpOffset = 0;
  static constexpr size_t kReservedByteOffset = 46;
  static constexpr size_t kPeerPortOffset = 47;
  static constexpr size_t kSsrcOffset = 49;
  static constexpr size_t kRequestIdOffset = 53;
  static constexpr size_t kText1Offset = 57;
  static constexpr size_t kText2Offset = 89;
  static constexpr size_t kTextSize = 32;
  static_assert(kText2Offset + kTextSize == kSize);

  // The all-zero key.
  CallKey() = default;
  // {block, port, ssrc, requestId}; a null block leaves the address part zero.
  static CallKey make(const AddressBlock* block, uint16_t port, uint32_t ssrc, uint32_t requestId);
  // Shorthands of the key tables: {peer, port, S}, {peer, S}, {ssrc S}, {requestId R}.
  static CallKey peerPortSsrc(uint32_t ip, uint16_t port, uint32_t ssrc);
  static CallKey ofSsrc(uint32_t ssrc) { return make(nullptr, 0, ssrc, 0); }
  static CallKey ofRequestId(uint32_t requestId) { return make(nullptr, 0, 0, requestId); }

  uint32_t peerIp() const;
  uint16_t peerPort() const;
  uint32_t ssrc() const;
  uint32_t requestId() const;
  // The two reserved texts, NUL-terminated within their 32 bytes (zero in every key).
  void text1(char out[kTextSize + 1]) const;
  void text2(char out[kTextSize + 1]) const;
  bool isZero() const;

  const uint8_t* bytes() const { return bytes_; }
  bool operator<(const CallKey& other) const {
    return std::memcmp(bytes_, other.bytes_, kSize) < 0;
  }
  bool operator==(const CallKey& other) const {
    return std::memcmp(bytes_, other.bytes_, kSize) == 0;
  }

 private:
  uint8_t bytes_[kSize] = {};
};

static_assert(sizeof(CallKey) == CallKey::kSize);
