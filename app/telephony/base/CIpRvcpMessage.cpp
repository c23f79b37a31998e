/*
 * Builds and reads a datagram in one fixed buffer: a header, then fields of tag, length and data,
 * with big-endian numbers. A builder calls init, then setTag before a field with a new tag, and
 * scramble last, because the keystream covers only the bytes written so far. A reader calls load,
 * which also unscrambles, and then the getters, which share a cursor that moves on with each
 * successful read. A field that does not fit sets refused_, and after that nothing more is
 * appended.
 */
#include "app/telephony/base/CIpRvcpMessage.h"

#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/IsaacGenerator.h"

namespace {

// Writing byte by byte makes the result independent of the host's byte order and of alignment.
void putU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void putU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint16_t readU16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

uint32_t readU32(const uint8_t* at) {
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

// These offsets count from the datagram's start; all three lie in the second header block, which
// begins at 12.
constexpr uint32_t kFlagsOffset = 12;
constexpr uint32_t kReservedOffset = 13;
constexpr uint32_t kTypeOffset = 14;

}  // namespace

void CIpRvcpMessage::init(uint16_t type, uint32_t ssrc, bool scramble) {
  std::memset(buffer_, 0, sizeof buffer_);
  ++sequence_;
  headerA_[0] = rvcp::kLeadByte0;
  headerA_[1] = rvcp::kLeadByte1;
  // The first init on a fresh object sends 43482 + 1 = 43483, as the bytes 0xA9 0xDB.
  putU16(headerA_ + 2, sequence_ & 0xFFFFu);
  std::memcpy(headerA_ + 4, rvcp::kMagic, sizeof rvcp::kMagic);
  putU32(headerA_ + 8, ssrc);
  headerB_[0] = 0;
  headerB_[1] = 0;
  putU16(headerB_ + 2, type);
  // A second init on one object appends a second header, as the text of the format
  // has it; builders use a fresh object per datagram.
  if (writeLength_ + rvcp::kHeaderSize > rvcp::kMaxDatagram) {
    refused_ = true;
    return;
  }
  std::memcpy(buffer_ + writeLength_ + kBlockAOffset, headerA_, kBlockALength);
  std::memcpy(buffer_ + writeLength_ + kBlockBOffset, headerB_, kBlockBLength);
  writeLength_ += rvcp::kHeaderSize;
  ssrc_ = ssrc;
  scramble_ = scramble;
}

// Nothing is written yet: the tag reaches the buffer with the next add call, and stays for later
// ones until it is replaced.
int CIpRvcpMessage::setTag(uint16_t tag) {
  tag_ = tag;
  return 4;
}

int CIpRvcpMessage::appendField(const void* data, uint16_t length) {
  if (refused_) return 0;
  const uint32_t size = rvcp::kFieldHeaderSize + length;
  // The limit is inclusive: with 1490 bytes used, 6 data bytes plus the 4-byte field header fill
  // the datagram exactly, and 7 are refused.
  if (writeLength_ + size > rvcp::kMaxDatagram) {
    refused_ = true;
    processLogLink().printf(
        "CIpRvcpMessage::addField: field %c%c of %u bytes does not fit (%u of %u used), datagram "
        "refused",
        static_cast<char>(tag_ >> 8), static_cast<char>(tag_), static_cast<unsigned>(length),
        static_cast<unsigned>(writeLength_), static_cast<unsigned>(rvcp::kMaxDatagram));
    return 0;
  }
  uint8_t* at = buffer_ + writeLength_;
  putU16(at, tag_);
  putU16(at + 2, length);
  if (length > 0) std::memcpy(at + 4, data, length);
  writeLength_ += size;
  // This zero is not counted in writeLength_, and the next field overwrites it.
  if (writeLength_ < rvcp::kMaxDatagram) buffer_[writeLength_] = 0;
  fieldLength_ = length;
  fieldSize_ = size;
  return static_cast<int>(size);
}

int CIpRvcpMessage::addField(const void* data, uint16_t length) {
  return appendField(data, length);
}

int CIpRvcpMessage::addUlong(uint32_t value) {
  uint8_t bytes[4];
  putU32(bytes, value);
  return appendField(bytes, sizeof bytes);
}

int CIpRvcpMessage::addU16(uint16_t value) {
  uint8_t bytes[2];
  putU16(bytes, value);
  return appendField(bytes, sizeof bytes);
}

int CIpRvcpMessage::addU8(uint8_t value) { return appendField(&value, 1); }

int CIpRvcpMessage::addU64(uint64_t value) {
  uint8_t bytes[8];
  putU32(bytes, static_cast<uint32_t>(value >> 32));
  putU32(bytes + 4, static_cast<uint32_t>(value));
  return appendField(bytes, sizeof bytes);
}

// XOR is its own inverse, so the same routine scrambles and restores. The header stays clear
// because the receiver takes the SSRC and sequence number from it to build the same stream.
void CIpRvcpMessage::applyKeystream() {
  IsaacGenerator generator;
  generator.setAccumulators(readU32(buffer_ + 8), readU16(buffer_ + 2), rvcp::kScramblerConstant);
  // true keeps the accumulators just set; clearing them would leave nothing of this datagram in
  // the stream.
  generator.seededInit(true);
  uint32_t r = 0;
  for (uint32_t i = 0; rvcp::kHeaderSize + i < writeLength_; ++i) {
    // One word serves four bytes, lowest byte first: 0x11223344 is applied as 0x44, 0x33, 0x22,
    // 0x11.
    if (i % 4 == 0) r = generator.next();
    buffer_[rvcp::kHeaderSize + i] ^= static_cast<uint8_t>(r);
    r >>= 8;
  }
}

int CIpRvcpMessage::scramble() {
  if (!scramble_) return 0;
  // A second pass would turn the body back into plain bytes, so the flag blocks it.
  if (writeLength_ < rvcp::kHeaderSize || (buffer_[kFlagsOffset] & rvcp::kFlagScrambled) != 0)
    return -1;
  buffer_[kFlagsOffset] |= rvcp::kFlagScrambled;
  applyKeystream();
  return 1;
}

// The flag stays set afterwards, so a further call would scramble the body again; load already
// makes the one call needed.
int CIpRvcpMessage::unscramble() {
  if (writeLength_ < rvcp::kHeaderSize || (buffer_[kFlagsOffset] & rvcp::kFlagScrambled) == 0)
    return -1;
  applyKeystream();
  return 1;
}

bool CIpRvcpMessage::load(const void* bytes, size_t length) {
  // A datagram longer than the buffer cannot be held whole: dropped, never cut.
  if (bytes == nullptr || length < rvcp::kHeaderSize || length > rvcp::kMaxDatagram) return false;
  // Every check comes before the copy, so a rejected datagram leaves the object unchanged.
  const auto* in = static_cast<const uint8_t*>(bytes);
  if (in[0] != rvcp::kLeadByte0 || in[1] != rvcp::kLeadByte1 ||
      std::memcmp(in + 4, rvcp::kMagic, 4) != 0)
    return false;
  if ((in[kFlagsOffset] & ~rvcp::kFlagScrambled) != 0 || in[kReservedOffset] != 0) return false;
  std::memcpy(buffer_, in, length);
  if (length < rvcp::kMaxDatagram) buffer_[length] = 0;
  ssrc_ = readU32(in + 8);
  sequence_ = readU16(in + 2);
  writeLength_ = static_cast<uint32_t>(length);
  refused_ = false;
  cursor_ = firstField_ = rvcp::kHeaderSize;
  // The result is ignored because -1 here only means that the body came unscrambled.
  unscramble();
  return true;
}

uint16_t CIpRvcpMessage::type() const { return readU16(buffer_ + kTypeOffset); }

uint16_t CIpRvcpMessage::fieldLength(uint32_t at) const { return readU16(buffer_ + at + 2); }

// count tracks the bytes examined and ends the search after one round, while position wraps. With
// fields at 16 (8 bytes) and 24 (6 bytes) and the cursor at 24, a search for the first checks 24,
// wraps at 30 and finds 16. 0 can mean "not found" because no field starts inside the header.
uint32_t CIpRvcpMessage::findField(uint16_t tag) const {
  uint32_t position = cursor_;
  uint32_t count = firstField_;
  while (count < writeLength_) {
    if (position >= writeLength_) {
      position = firstField_;
      continue;
    }
    if (position + rvcp::kFieldHeaderSize > writeLength_) {
      // A field header cut by the datagram's end: the rest of the datagram is scanned.
      count += writeLength_ - position;
      position = firstField_;
      continue;
    }
    const uint32_t size = rvcp::kFieldHeaderSize + fieldLength(position);
    // A matching field whose data would run past the end counts as absent.
    if (readU16(buffer_ + position) == tag) return position + size <= writeLength_ ? position : 0;
    count += size;
    position += size;
  }
  return 0;
}

bool CIpRvcpMessage::hasField(uint16_t tag) const { return findField(tag) != 0; }

bool CIpRvcpMessage::getField(uint16_t tag, void* destination, uint32_t* length, uint32_t maximum) {
  const uint32_t at = findField(tag);
  if (at == 0) return false;
  const uint32_t dataLength = fieldLength(at);
  const uint32_t copy = dataLength < maximum ? dataLength : maximum;
  if (copy > 0 && destination != nullptr) std::memcpy(destination, buffer_ + at + 4, copy);
  // The full length is reported even when less was copied: a 10-byte field with maximum 4 copies 4
  // and reports 10, so the caller can see the cut.
  if (length != nullptr) *length = dataLength;
  // Moving past the field lets repeated calls walk through fields with the same tag; after the
  // last one the search wraps to the first.
  cursor_ = at + rvcp::kFieldHeaderSize + dataLength;
  return true;
}

// A longer field is accepted and its first bytes are used; a shorter one is treated as missing.
uint32_t CIpRvcpMessage::findFixed(uint16_t tag, uint32_t width) const {
  const uint32_t at = findField(tag);
  return at != 0 && fieldLength(at) >= width ? at : 0;
}

bool CIpRvcpMessage::getUlong(uint16_t tag, uint32_t* value) {
  const uint32_t at = findFixed(tag, 4);
  if (at == 0) return false;
  *value = readU32(buffer_ + at + 4);
  cursor_ = at + 8;
  return true;
}

// The bits are kept, so 0xFFFFFFFF reads as -1; on failure *value is untouched.
bool CIpRvcpMessage::getInt(uint16_t tag, int32_t* value) {
  uint32_t raw = 0;
  if (!getUlong(tag, &raw)) return false;
  *value = static_cast<int32_t>(raw);
  return true;
}

bool CIpRvcpMessage::getU8(uint16_t tag, uint8_t* value) {
  const uint32_t at = findFixed(tag, 1);
  if (at == 0) return false;
  *value = buffer_[at + 4];
  cursor_ = at + 5;
  return true;
}

bool CIpRvcpMessage::getU16(uint16_t tag, uint16_t* value) {
  const uint32_t at = findFixed(tag, 2);
  if (at == 0) return false;
  *value = readU16(buffer_ + at + 4);
  cursor_ = at + 6;
  return true;
}
