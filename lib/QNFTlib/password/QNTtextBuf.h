// A small owned text with spare room, for short texts rewritten in place (a shadow
// entry's fields). Not a general string: no sharing, no operations but assignment.
#pragma once

#include <cstdint>
#include <memory>

class QNTtextBuf {
 public:
  static constexpr int kSpare = 20;

  // A copy with room for kSpare more characters; null gives no storage.
  explicit QNTtextBuf(const char* text = nullptr);
  QNTtextBuf(const QNTtextBuf&) = delete;
  QNTtextBuf& operator=(const QNTtextBuf&) = delete;

  // Copies the text, into new storage (characters + kSpare) only when it does not fit;
  // null or empty makes the text empty.
  void assign(const char* text);
  // New storage of n + 1 bytes holding the empty text.
  void reserve(int n);

  // The text; "" without storage.
  const char* text() const { return storage_ ? storage_.get() : ""; }
  int length() const;
  bool isEmpty() const { return !storage_ || storage_[0] == 0; }
  int32_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<char[]> storage_;
  int32_t capacity_ = 0;
};
