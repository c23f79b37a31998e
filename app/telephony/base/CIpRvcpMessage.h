// One signalling datagram (at most 1500 bytes): the 16-byte header, the tagged fields
// and the body scrambler. A value object built on the stack wherever a datagram is
// built (init, setTag/add..., scramble, then data()/length() to the host) or read
// (load, then the getters). Not a transport: it owns no socket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/telephony/base/RvcpProtocol.h"

class CIpRvcpMessage {
 public:
  // Starts a datagram: header with the next sequence number, the SSRC and the type.
  void init(uint16_t type, uint32_t ssrc, bool scramble);
  // Remembers the tag of the next field; returns 4.
  int setTag(uint16_t tag);
  // Appends a field with the remembered tag; returns 4 + length, or 0 when it would
  // not fit in the datagram, which is then refused as a whole (length() is 0).
  int addField(const void* data, uint16_t length);
  // u32 / u16 fields, big-endian; return 8 / 6 (0 when refused).
  int addUlong(uint32_t value);
  int addU16(uint16_t value);
  // u8 and u64 (big-endian, high word first) fields; return 5 / 12 (0 when refused).
  int addU8(uint8_t value);
  int addU64(uint64_t value);
  // 1 scrambled now, -1 already scrambled, 0 not to be scrambled.
  int scramble();
  // Takes a received datagram; 1 accepted (body unscrambled), 0 rejected.
  bool load(const void* bytes, size_t length);
  int unscramble();

  uint16_t type() const;
  bool hasField(uint16_t tag) const;
  // Copies at most maximum data bytes; length receives the field's data length.
  bool getField(uint16_t tag, void* destination, uint32_t* length, uint32_t maximum);
  bool getUlong(uint16_t tag, uint32_t* value);
  bool getUint(uint16_t tag, uint32_t* value) { return getUlong(tag, value); }
  bool getInt(uint16_t tag, int32_t* value);
  bool getU16(uint16_t tag, uint16_t* value);
  // The field's first byte; the cursor moves 5 bytes on from the field.
  bool getU8(uint16_t tag, uint8_t* value);

  const uint8_t* data() const { return buffer_; }
  // Bytes to send (or received); 0 for a refused datagram.
  uint32_t length() const { return refused_ ? 0 : writeLength_; }
  bool refused() const { return refused_; }
  uint32_t ssrc() const { return ssrc_; }

 private:
  // Offset of the field with the tag (search from the cursor, wrapping once), or 0.
  uint32_t findField(uint16_t tag) const;
  uint16_t fieldLength(uint32_t at) const;
  // Offset of a found field whose data holds at least width bytes, or 0.
  uint32_t findFixed(uint16_t tag, uint32_t width) const;
  int appendField(const void* data, uint16_t length);
  void applyKeystream();

  static constexpr uint32_t kBlockAOffset = 0;
  static constexpr uint32_t kBlockALength = 12;
  static constexpr uint32_t kBlockBOffset = 12;
  static constexpr uint32_t kBlockBLength = 4;

  uint8_t headerA_[kBlockALength] = {};
  uint8_t headerB_[kBlockBLength] = {};
  uint16_t tag_ = 0;
  uint16_t fieldLength_ = 0;
  uint32_t fieldSize_ = 0;
  uint32_t sequence_ = rvcp::kSequenceStart;
  uint8_t buffer_[rvcp::kMaxDatagram] = {};
  uint32_t writeLength_ = 0;
  uint32_t cursor_ = rvcp::kHeaderSize;
  uint32_t firstField_ = rvcp::kHeaderSize;
  uint32_t ssrc_ = 0;
  bool scramble_ = false;
  bool refused_ = false;
};
