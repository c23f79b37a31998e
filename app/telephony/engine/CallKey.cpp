/*
 * Packs the values that identify a call into one fixed byte array and reads them back. Writers and
 * readers share the same offsets and use memcpy, so a field needs no alignment and keeps the
 * host's byte order.
 */
#include "app/telephony/engine/CallKey.h"

AddressBlock AddressBlock::of(uint32_t ip) {
  AddressBlock block;
  // Fills the first four bytes; the others keep what default construction gave them. They still
  // count, because make() copies the whole block into the key.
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
  // A null block or a zero value leaves its field as constructed. peerPortSsrc() relies on this by
  // passing 0 as request id.
  if (block != nullptr) std::memcpy(key.bytes_ + kPeerIpOffset, block->bytes, AddressBlock::kSize);
  if (port != 0) std::memcpy(key.bytes_ + kPeerPortOffset, &port, sizeof port);
  if (ssrc != 0) std::memcpy(key.bytes_ + kSsrcOffset, &ssrc, sizeof ssrc);
  if (requestId != 0) std::memcpy(key.bytes_ + kRequestIdOffset, &requestId, sizeof requestId);
  return key;
}

CallKey CallKey::peerPortSsrc(uint32_t ip, uint16_t port, uint32_t ssrc) {
  const AddressBlock block = AddressBlock::of(ip);
  return make(&block, port, ssrc, 0);
}

uint32_t CallKey::peerIp() const {
  uint32_t v = 0;
  std::memcpy(&v, bytes_ + kPeerIpOffset, sizeof v);
  return v;
}

uint16_t CallKey::peerPort() const {
  uint16_t v = 0;
  std::memcpy(&v, bytes_ + kPeerPortOffset, sizeof v);
  return v;
}

uint32_t CallKey::ssrc() const {
  uint32_t v = 0;
  std::memcpy(&v, bytes_ + kSsrcOffset, sizeof v);
  return v;
}

uint32_t CallKey::requestId() const {
  uint32_t v = 0;
  std::memcpy(&v, bytes_ + kRequestIdOffset, sizeof v);
  return v;
}

void CallKey::text1(char out[kTextSize + 1]) const {
  // A text may fill its field without a NUL, hence the extra byte that out must provide.
  std::memcpy(out, bytes_ + kText1Offset, kTextSize);
  out[kTextSize] = '\0';
}

void CallKey::text2(char out[kTextSize + 1]) const {
  std::memcpy(out, bytes_ + kText2Offset, kTextSize);
  out[kTextSize] = '\0';
}

bool CallKey::isZero() const {
  for (uint8_t b : bytes_)
    if (b != 0) return false;
  return true;
}
