// An Ethernet MAC address (six bytes, first byte first on the wire) as a plain value,
// with its "00.1A.2B.3C.4D.5E" text form. Not for reading interfaces or the EEPROM.
#pragma once

#include <cstdint>

class QNTprint;

class QNTmacAddr {
 public:
  static constexpr int kTextSize = 32;  // room for toText's buffer

  QNTmacAddr() = default;

  void clear();
  bool isNull() const;
  void assign(const QNTmacAddr& other);
  // Copies six bytes; a null pointer clears.
  void copyFrom(const uint8_t* source);
  // Byte 0 takes the lowest 8 bits, byte 5 bits 40..47.
  void setU64(uint64_t value);
  uint64_t toU64() const;
  // Bytes 0..2 against bits 16..23, 8..15 and 0..7 of the prefix.
  bool matchesOui(uint32_t prefix24) const;
  // 17 characters of upper-case hex pairs separated by '.', into buffer (kTextSize
  // bytes) or the per-thread MAC text buffer when null.
  const char* toText(char* buffer = nullptr) const;
  // Six hex values separated by '.' or ':' in exactly 17 characters. 0; -1 null text or
  // wrong length; -2 bad separator or too few values; -3 value above 255.
  int fromText(const char* text);

  uint8_t bytes[6] = {};
};

QNTprint& operator<<(QNTprint& p, const QNTmacAddr& a);
