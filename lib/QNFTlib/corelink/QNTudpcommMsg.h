// One core-link message: a growable byte buffer of values appended in order and read
// back in the same order by a cursor, all little-endian and unaligned, with fixed room
// in front of the payload for the transport header so that header and message leave in
// one datagram. Not a parser of what the values mean: the message code and everything
// behind it belong to the sender and the receiver.
//
// A put that does not fit (the payload holds at most 100000 bytes) marks the message
// overflowed and every later put is dropped too, so the message never goes out with
// shifted fields; senders refuse an overflowed message. Reads never pass the payload's
// end: a read that finds too few bytes moves the cursor to the end and leaves its
// target unchanged.
#pragma once

#include <cstdint>

class QNTastr;
class QNTstr;

class QNTudpcommMsg {
 public:
  static constexpr int kMaxPayload = 100000;
  static constexpr int kSpareBytes = 128;

  // A capacity of 1..100000 allocates its storage at once.
  QNTudpcommMsg(int headerSize, int capacity);
  ~QNTudpcommMsg();
  QNTudpcommMsg(const QNTudpcommMsg&) = delete;
  QNTudpcommMsg& operator=(const QNTudpcommMsg&) = delete;

  // Room for a payload of n bytes; 0 for n outside 1..100000, else 1.
  int reserve(int n);
  // Payload length n (held within the storage), cursor 0; the bytes stay as they are.
  int setLength(int n);
  // After a datagram of n bytes landed in the storage from its first byte.
  void setReceivedLength(int n);
  void setPayload(const void* block, int n);
  void copyPayload(const QNTudpcommMsg& other);

  QNTudpcommMsg& putU8(uint8_t v);
  QNTudpcommMsg& putI8(int8_t v);
  QNTudpcommMsg& putU16(uint16_t v);
  QNTudpcommMsg& putI16(int16_t v);
  QNTudpcommMsg& putU32(uint32_t v);
  QNTudpcommMsg& putI32(int32_t v);
  QNTudpcommMsg& putLong(int32_t v);
  QNTudpcommMsg& putU64(uint64_t v);
  QNTudpcommMsg& putDouble(double v);
  QNTudpcommMsg& putString(const char* text);
  QNTudpcommMsg& putAstr(const QNTastr& text);
  QNTudpcommMsg& putBlock(const void* data, int n);

  // Each is true when the value was there; otherwise the cursor is at the end.
  bool getU8(uint8_t& v);
  bool getI8(int8_t& v);
  bool getU16(uint16_t& v);
  bool getI16(int16_t& v);
  bool getU32(uint32_t& v);
  bool getI32(int32_t& v);
  bool getLong(int32_t& v);
  bool getULong(uint32_t& v);
  bool getU64(uint64_t& v);
  bool getI64(int64_t& v);
  bool getDouble(double& v);
  // The NUL-terminated text at the cursor; without a NUL before the payload's end the
  // empty text, and the cursor stays.
  bool getAstr(QNTastr& text);
  // The same for the older string class: the null string when there is no text.
  bool getStr(QNTstr& text);
  const char* getStringPtr();
  // The cursor's address when n bytes are there (the cursor moves by n); otherwise
  // null and the cursor goes to the end. n below 1 gives the address without moving.
  const uint8_t* getBlockPtr(int n);
  // Copies (or, without a target, skips) up to n bytes; the count taken.
  int getBlock(void* target, int n);
  // Moves the cursor by n, held within the payload; the unclamped position.
  int64_t skip(int64_t n);

  int headerSize() const { return headerSize_; }
  int capacity() const { return capacity_; }
  int length() const { return length_; }
  int readPos() const { return readPos_; }
  int remaining() const { return length_ - readPos_; }
  bool overflowed() const { return overflowed_; }
  // The whole storage, header room first; null before the first allocation.
  uint8_t* storage() { return storage_; }
  const uint8_t* storage() const { return storage_; }
  const uint8_t* payload() const { return storage_ ? storage_ + headerSize_ : nullptr; }

 private:
  void growTo(int payloadLength);
  uint8_t* appendRoom(int n);
  QNTudpcommMsg& putLittleEndian(uint64_t v, int width);
  bool getLittleEndian(uint64_t& v, int width);
  template <typename T>
  bool getFixed(T& v);
  const char* takeText(int& textLength);

  uint8_t* storage_ = nullptr;
  int capacity_ = 0;
  int length_ = 0;
  int readPos_ = 0;
  int headerSize_ = 0;
  bool overflowed_ = false;
};
