/*
 * Packs call identifiers into fixed byte positions and reads them back; the shorthands all go
 * through make, so equal inputs give identical keys.
 */
#include "app/telephony/handler/CallKey.h"

AddressBlock AddressBlock::of(uint32_t ip) {
  AddressBlock block;
  std::memcpy(block.bytes, &ip, sizeof ip);
  return block;
}

uint32_t AddressBlock::ip() const {
  uint32_t ip = 0;
  std::memcpy(&ip, bytes, sizeof ip);
  return ip;
}

CallKey CallKey::make(const AddressBlock* block, uint16_t port, uint32_t ssrc, uint32_t requestId) {
  CallKey key;
  // All 46 bytes are copied, so non-zero bytes behind the address also make keys differ.
  if (block != nullptr) std::memcpy(key.bytes_ + kPeerIpOffset, block->bytes, AddressBlock::kSize);
  // On a little-endian host port 256 is stored as 00 01 and sorts before port 1, stored as 01 00.
  if (port != 0) std::memcpy(key.bytes_ + kPeerPortOffset, &port, sizeof port);
  if (ssrc != 0) std::memcpy(key.bytes_ + kSsrcOffset, &ssrc, sizeof ssrc);
  if (requestId != 0) std::memcpy(key.bytes_ + kRequestIdOffset, &requestId, sizeof requestId);
  return key;
}

CallKey CallKey::peerPortSsrc(uint32_t ip, uint16_t port, uint32_t ssrc) {
  const AddressBlock block = AddressBlock::of(ip);
  return make(&block, port, ssrc, 0);
}

namespace {

template <class T>
T readAt(const uint8_t* bytes, size_t offset) {
  T v = 0;
  // Offsets 47, 49 and 53 are odd, so memcpy avoids a misaligned read.
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

}  // namespace

uint32_t CallKey::peerIp() const { return readAt<uint32_t>(bytes_, kPeerIpOffset); }
uint16_t CallKey::peerPort() const { return readAt<uint16_t>(bytes_, kPeerPortOffset); }
uint32_t CallKey::ssrc() const { return readAt<uint32_t>(bytes_, kSsrcOffset); }
uint32_t CallKey::requestId() const { return readAt<uint32_t>(bytes_, kRequestIdOffset); }

// The caller must supply 33 bytes; the language does not enforce the parameter's array size.
void CallKey::text1(char out[kTextSize + 1]) const {
  std::memcpy(out, bytes_ + kText1Offset, kTextSize);
  out[kTextSize] = '\0';
}

void CallKey::text2(char out[kTextSize + 1]) const {
  std::memcpy(out, bytes_ + kText2Offset, kTextSize);
  out[kTextSize] = '\0';
}

// Also true for ofSsrc(0), which equals a default key.
bool CallKey::isZero() const {
  for (uint8_t b : bytes_)
    if (b != 0) return false;
  return true;
}
