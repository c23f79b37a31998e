// Splits the attribute text of a start tag (name="value" name='value' ...) into up to
// 19 pairs of name and value. Values are taken as they stand (no entities decoded);
// the splitting stops at the first thing that is not such a pair, keeping the pairs
// before it. Not a validator: names are not checked and may be repeated.
#pragma once

#include <cstdint>
#include <memory>

class QNTxmlAttrs {
 public:
  static constexpr int kMaxPairs = 20;  // 19 pairs and the empty pair after the last

  QNTxmlAttrs() = default;
  QNTxmlAttrs(const QNTxmlAttrs&) = delete;
  QNTxmlAttrs& operator=(const QNTxmlAttrs&) = delete;

  // Splits the caller's text itself: NULs replace each "=" and each closing quote,
  // and the pairs point into it. Returns the count.
  int parseInPlace(char* text);
  // Splits a copy that the list owns; the caller's text stays as it is.
  int parseCopy(const char* text);

  int count() const { return count_; }
  // The text that was split (the caller's or the copy) and its length before.
  const char* text() const { return text_; }
  int length() const { return length_; }
  // Pair i for 0 <= i < count; the pair at count (and any other index) is two empty
  // texts.
  const char* name(int i) const;
  const char* value(int i) const;

 private:
  struct Pair {
    const char* name;
    const char* value;
  };

  char* text_ = nullptr;
  int32_t length_ = 0;
  Pair pairs_[kMaxPairs] = {};
  int32_t count_ = 0;
  std::unique_ptr<char[]> copy_;
};
