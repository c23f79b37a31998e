/*
 * Walks a block of bytes with one position that only moves forward, so fields must be read in the
 * order they were written. The bytes are either the caller's, used in place and needed as long as
 * the reader, or those append has gathered in own_.
 */
#include "app/telephony/handler/EventData.h"

#include <cstring>

EventData::EventData(const void* data, int length)
    : data_(static_cast<const uint8_t*>(data)),
      length_(data != nullptr && length > 0 ? static_cast<size_t>(length) : 0) {}

EventData::EventData() : data_(nullptr), length_(0) {}

void EventData::append(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  own_.insert(own_.end(), p, p + n);
  // Set again after each insert, because the vector may move its bytes when it grows.
  data_ = own_.data();
  length_ = own_.size();
}

void EventData::text(char* field, size_t room) {
  size_t n = 0;
  while (at_ < length_ && data_[at_] != 0) {
    // Characters that do not fit are still passed over, so the next read starts at the next field:
    // room 4 turns "abcdef" into "abc".
    if (n + 1 < room) field[n++] = static_cast<char>(data_[at_]);
    ++at_;
  }
  field[n] = '\0';
  if (at_ < length_) ++at_;  // its NUL
}

std::string EventData::text(size_t maxCharacters) {
  std::string out;
  while (at_ < length_ && data_[at_] != 0) {
    if (out.size() < maxCharacters) out.push_back(static_cast<char>(data_[at_]));
    ++at_;
  }
  if (at_ < length_) ++at_;  // its NUL
  return out;
}

bool EventData::take(void* value, size_t width) {
  if (remaining() < width) return false;
  std::memcpy(value, data_ + at_, width);
  at_ += width;
  return true;
}

bool EventData::u32(uint32_t* value) { return take(value, sizeof *value); }
bool EventData::u16(uint16_t* value) { return take(value, sizeof *value); }
bool EventData::u8(uint8_t* value) { return take(value, sizeof *value); }

// Comparing before adding keeps a huge n from wrapping the position.
void EventData::skip(size_t n) { at_ = n < remaining() ? at_ + n : length_; }
