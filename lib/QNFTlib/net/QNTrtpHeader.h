// The fixed 12-byte RTP header (RFC 3550) in host form, its parser and writer, and the
// sequence-distance test that follows a peer across wraps and a swapped byte order.
// Not a packet buffer: the parsed header points into the caller's packet, which must
// outlive it.
#pragma once

#include <cstdint>

class QNTrtpHeader {
 public:
  static constexpr int kFixedSize = 12;

  QNTrtpHeader() { init(); }

  // Version 2, everything else zero, no packet.
  void init();
  // Reverses the byte order of each of the three words in place.
  static void swapWords(uint8_t* bytes12);
  // The header length in bytes; 0 without a packet, -1 for a version other than 2,
  // -2 when the packet is shorter than the header it announces.
  int parse(const uint8_t* packet, int length);
  // The three words in network order; always 12 (nothing written without a buffer).
  int write(uint8_t* buffer) const;
  // The extension's length in bytes and its data behind the 4-byte extension header;
  // 0 without an extension.
  int extension(const uint8_t** outData) const;
  // 4 plus the length in payload bytes 2-3; 0 before a parse or when the payload is
  // too short to hold it.
  int payloadHeaderLength() const;
  int payloadHeaderLengthFor(int flags) const;
  // The distance of the own sequence number from reference, see the .cpp.
  int seqDistance(uint16_t reference) const;

  int version() const { return static_cast<int>(word0 >> 30); }
  bool padding() const { return (word0 >> 29) & 1u; }
  bool hasExtension() const { return (word0 >> 28) & 1u; }
  int csrcCount() const { return static_cast<int>((word0 >> 24) & 0x0Fu); }
  bool marker() const { return (word0 >> 23) & 1u; }
  int payloadType() const { return static_cast<int>((word0 >> 16) & 0x7Fu); }
  uint16_t sequence() const { return static_cast<uint16_t>(word0 & 0xFFFFu); }

  uint32_t word0 = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  const uint8_t* packet = nullptr;  // the bytes behind the fixed 12
  uint32_t headerWords = 0;         // the whole header in 32-bit words

 private:
  int payloadHeaderField(int* out) const;

  int packetLength_ = 0;  // bytes behind the fixed 12
};
