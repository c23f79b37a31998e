/*
 * Builds and reads a message in one heap buffer laid out as header room, payload and spare bytes.
 * The puts go through appendRoom, which enforces the payload limit, grows the buffer and advances
 * length_; the gets check remaining() first and move readPos_, a separate cursor. setLength
 * rewinds that cursor and clears the overflow mark, so one object can be refilled or read again.
 * Growing replaces the buffer, so pointers handed out by storage(), payload(), getBlockPtr or
 * getStringPtr die with the next put, reserve or setPayload that reallocates.
 */
#include "QNFTlib/corelink/QNTudpcommMsg.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {
const char kEmptyText[] = "";
}

// A capacity outside 1..100000 allocates nothing; the first growTo does it then. Header 8 and
// capacity 1000 give 1136 bytes.
QNTudpcommMsg::QNTudpcommMsg(int headerSize, int capacity) : headerSize_(std::max(headerSize, 0)) {
  if (capacity >= 1 && capacity <= kMaxPayload) {
    capacity_ = capacity + headerSize_ + kSpareBytes;
    storage_ = new uint8_t[capacity_];
  }
}

QNTudpcommMsg::~QNTudpcommMsg() { delete[] storage_; }

void QNTudpcommMsg::growTo(int payloadLength) {
  // The spare bytes count as room: 1136 bytes behind an 8-byte header take a payload of 1128
  // before anything is reallocated.
  if (storage_ && headerSize_ + payloadLength <= capacity_) return;
  // Growth is by need plus 128 bytes, not by doubling, so a long message built from small puts is
  // copied about every 128 bytes unless reserve is called first.
  const int size = headerSize_ + payloadLength + kSpareBytes;
  auto* grown = new uint8_t[size];
  // The header room is copied along with the payload, so a header already written survives the
  // move.
  if (storage_) std::memcpy(grown, storage_, headerSize_ + length_);
  delete[] storage_;
  storage_ = grown;
  capacity_ = size;
}

int QNTudpcommMsg::reserve(int n) {
  if (n < 1 || n > kMaxPayload) return 0;
  growTo(n);
  return 1;
}

int QNTudpcommMsg::setLength(int n) {
  // The length may reach into the spare bytes but not past kMaxPayload; without storage it stays
  // 0.
  const int room = storage_ ? std::min(capacity_ - headerSize_, kMaxPayload) : 0;
  length_ = std::clamp(n, 0, room);
  readPos_ = 0;
  overflowed_ = false;
  return length_;
}

// n counts the header too: with 8 header bytes, 20 received bytes leave a payload of 12, and 5
// give a negative length that setLength raises to 0.
void QNTudpcommMsg::setReceivedLength(int n) { setLength(n - headerSize_); }

void QNTudpcommMsg::setPayload(const void* block, int n) {
  // Emptied before the checks, so a null block or a bad size leaves an empty message, not the old
  // one. With length_ at 0, growTo carries over only the header room.
  setLength(0);
  if (!block || n < 1 || n > kMaxPayload) return;
  growTo(n);
  std::memmove(storage_ + headerSize_, block, n);
  length_ = n;
}

void QNTudpcommMsg::copyPayload(const QNTudpcommMsg& other) {
  // Copying onto itself only rewinds; the payload and the overflow mark stay.
  if (&other == this) {
    readPos_ = 0;
    return;
  }
  setPayload(other.payload(), other.length());
}

// Null when the n bytes do not fit; from then on the message stays overflowed, so that
// no later value slides into the place of the dropped one.
uint8_t* QNTudpcommMsg::appendRoom(int n) {
  // Subtracting from the limit avoids an integer overflow in length_ + n. At length 99998 a putU32
  // is refused, and so is a putU8 after it, although one byte would fit.
  if (overflowed_ || n > kMaxPayload - length_) {
    overflowed_ = true;
    return nullptr;
  }
  growTo(length_ + n);
  // Computed after growTo, which may have replaced storage_.
  uint8_t* at = storage_ + headerSize_ + length_;
  length_ += n;
  return at;
}

QNTudpcommMsg& QNTudpcommMsg::putLittleEndian(uint64_t v, int width) {
  if (uint8_t* at = appendRoom(width)) {
    // Shifting gives the same bytes on any processor: 0x1234 with width 2 is stored as 34 12.
    for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  return *this;
}

QNTudpcommMsg& QNTudpcommMsg::putU8(uint8_t v) { return putLittleEndian(v, 1); }
QNTudpcommMsg& QNTudpcommMsg::putI8(int8_t v) {
  return putLittleEndian(static_cast<uint8_t>(v), 1);
}
QNTudpcommMsg& QNTudpcommMsg::putU16(uint16_t v) { return putLittleEndian(v, 2); }
QNTudpcommMsg& QNTudpcommMsg::putI16(int16_t v) {
  return putLittleEndian(static_cast<uint16_t>(v), 2);
}
QNTudpcommMsg& QNTudpcommMsg::putU32(uint32_t v) { return putLittleEndian(v, 4); }
QNTudpcommMsg& QNTudpcommMsg::putI32(int32_t v) {
  return putLittleEndian(static_cast<uint32_t>(v), 4);
}
QNTudpcommMsg& QNTudpcommMsg::putLong(int32_t v) { return putI32(v); }
QNTudpcommMsg& QNTudpcommMsg::putU64(uint64_t v) { return putLittleEndian(v, 8); }

QNTudpcommMsg& QNTudpcommMsg::putDouble(double v) {
  static_assert(sizeof(double) == 8);
  uint64_t bits;
  // Copies the bit pattern; a cast to an integer would drop the fraction.
  std::memcpy(&bits, &v, sizeof bits);
  return putLittleEndian(bits, 8);
}

QNTudpcommMsg& QNTudpcommMsg::putString(const char* text) {
  // A null text appends nothing, not even a terminator, so the reader finds no field for it.
  if (!text) return *this;
  const size_t n = std::strlen(text) + 1;
  // An oversized text is passed as kMaxPayload + 1: the size cannot wrap in the cast to int, and
  // appendRoom refuses it and marks the overflow.
  return putBlock(text,
                  n > static_cast<size_t>(kMaxPayload) ? kMaxPayload + 1 : static_cast<int>(n));
}

QNTudpcommMsg& QNTudpcommMsg::putAstr(const QNTastr& text) {
  const int n = text.length();
  if (uint8_t* at = appendRoom(n + 1)) {
    std::memcpy(at, text.text(), n);
    // takeText needs this terminator, and would end the text early at a NUL inside it.
    at[n] = 0;
  }
  return *this;
}

QNTudpcommMsg& QNTudpcommMsg::putBlock(const void* data, int n) {
  if (!data || n < 1) return *this;
  if (uint8_t* at = appendRoom(n)) std::memcpy(at, data, n);
  return *this;
}

bool QNTudpcommMsg::getLittleEndian(uint64_t& v, int width) {
  if (remaining() < width) {
    // With the cursor at the end, later fixed-size reads fail too, so testing the last of a run of
    // reads covers the whole run.
    readPos_ = length_;
    return false;
  }
  const uint8_t* at = storage_ + headerSize_ + readPos_;
  v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  readPos_ += width;
  return true;
}

template <typename T>
bool QNTudpcommMsg::getFixed(T& v) {
  uint64_t bits = 0;
  if (!getLittleEndian(bits, sizeof(T))) return false;
  // sizeof(T) sets the byte count and the cast restores the sign: FF FF read as int16_t is -1.
  v = static_cast<T>(bits);
  return true;
}

bool QNTudpcommMsg::getU8(uint8_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getI8(int8_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getU16(uint16_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getI16(int16_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getU32(uint32_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getI32(int32_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getLong(int32_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getULong(uint32_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getU64(uint64_t& v) { return getFixed(v); }
bool QNTudpcommMsg::getI64(int64_t& v) { return getFixed(v); }

bool QNTudpcommMsg::getDouble(double& v) {
  uint64_t bits = 0;
  if (!getLittleEndian(bits, 8)) return false;
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

// The text at the cursor up to a NUL inside the payload, the cursor behind the NUL;
// null (cursor unchanged) when no NUL follows.
const char* QNTudpcommMsg::takeText(int& textLength) {
  if (remaining() <= 0) return nullptr;
  const auto* at = reinterpret_cast<const char*>(storage_ + headerSize_ + readPos_);
  // The search is bounded by remaining(), so an unterminated text cannot lead it past the payload.
  const void* nul = std::memchr(at, 0, remaining());
  if (!nul) return nullptr;
  textLength = static_cast<int>(static_cast<const char*>(nul) - at);
  readPos_ += textLength + 1;
  return at;
}

bool QNTudpcommMsg::getAstr(QNTastr& text) {
  int n = 0;
  const char* at = takeText(n);
  if (!at) {
    text.clear();
    return false;
  }
  if (n == 0) {
    text.clear();
  } else {
    text.assignFrom(at, 0, n);
  }
  return true;
}

bool QNTudpcommMsg::getStr(QNTstr& text) {
  int n = 0;
  const char* at = takeText(n);
  text = at != nullptr ? QNTstr(at, n) : QNTstr();
  return at != nullptr;
}

const char* QNTudpcommMsg::getStringPtr() {
  int n = 0;
  const char* at = takeText(n);
  // Not null even when no text was found; a found text is not copied but points into the storage.
  return at ? at : kEmptyText;
}

const uint8_t* QNTudpcommMsg::getBlockPtr(int n) {
  if (!storage_) return nullptr;
  const uint8_t* at = storage_ + headerSize_ + readPos_;
  if (n < 1) return at;
  if (remaining() < n) {
    readPos_ = length_;
    return nullptr;
  }
  readPos_ += n;
  return at;
}

int QNTudpcommMsg::getBlock(void* target, int n) {
  if (n < 1) return 0;
  // Unlike getBlockPtr, a short rest is delivered: asking for 10 with 4 left copies 4 and returns
  // 4.
  const int taken = std::min(n, remaining());
  if (target && taken > 0) std::memcpy(target, storage_ + headerSize_ + readPos_, taken);
  readPos_ += taken;
  return taken;
}

int64_t QNTudpcommMsg::skip(int64_t n) {
  // The unclamped result shows an overshoot: cursor 8, length 10 and n = 5 return 13 while the
  // cursor stops at 10.
  const int64_t position = static_cast<int64_t>(readPos_) + n;
  readPos_ = static_cast<int>(std::clamp<int64_t>(position, 0, length_));
  return position;
}
