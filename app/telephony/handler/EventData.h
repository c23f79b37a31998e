// A reader over the data block of one handler event (the payload of a core message):
// NUL-ended texts one after the other and native-order integers. Every read checks
// that its bytes are there; a text runs to its NUL or to the end of the data (a
// missing one reads as empty), an integer that is not complete reads as absent. A
// reader built empty holds its own bytes: the core link's table fills it once from a
// typed message (append), then the handler reads it as any other. Not for the RVCP
// datagrams (CIpRvcpMessage reads those).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EventData {
 public:
  EventData(const void* data, int length);
  // No data yet; append adds to the reader's own bytes.
  EventData();
  EventData(const EventData&) = delete;
  EventData& operator=(const EventData&) = delete;

  // Adds n bytes to the end of the reader's own data (only on one built empty).
  void append(const void* bytes, size_t n);
  template <class T>
  void appendValue(T value) {
    append(&value, sizeof value);
  }

  // The event has data at all (a pointer and a length above 0).
  bool present() const { return length_ > 0; }
  size_t length() const { return length_; }
  size_t position() const { return at_; }
  size_t remaining() const { return length_ - at_; }
  // All the bytes (length() of them), wherever the position stands.
  const uint8_t* bytes() const { return data_; }
  // The bytes from the position on (remaining() of them).
  const uint8_t* rest() const { return data_ + at_; }

  // Copies the next text, cut to room - 1 characters, into a NUL-ended field of room
  // bytes (room > 0) and moves behind its NUL.
  void text(char* field, size_t room);
  // The next text, cut to at most maxCharacters.
  std::string text(size_t maxCharacters);
  // false, and nothing moves, when fewer than the value's bytes remain.
  bool u32(uint32_t* value);
  bool u16(uint16_t* value);
  bool u8(uint8_t* value);
  // Moves on by n bytes, at most to the end.
  void skip(size_t n);

 private:
  bool take(void* value, size_t width);

  std::vector<uint8_t> own_;
  const uint8_t* data_;
  size_t length_;
  size_t at_ = 0;
};
