// A read-only view of a NUL-terminated Windows-1252 text with its length, and
// the comparisons, searches and number readings that work on any text. A view
// owns nothing: the text it points at must outlive it. For an owning string
// see QNTastr.
#pragma once

#include <cstdint>
#include <cstring>

class QNTastrc {
 public:
  QNTastrc() = default;
  // Null or the empty text give the empty view.
  QNTastrc(const char* s) {  // NOLINT: texts convert to views implicitly
    if (s != nullptr && s[0] != 0) {
      text_ = s;
      length_ = static_cast<int32_t>(__builtin_strlen(s));
    }
  }
  // The view of s from position from; the empty view when from is outside s.
  QNTastrc(const QNTastrc& s, int from);
  QNTastrc(const QNTastrc& other) = default;
  virtual ~QNTastrc() = default;

  // Copies the text pointer and the length, no characters.
  virtual QNTastrc& operator=(const QNTastrc& other);
  virtual void clear();

  const char* text() const { return text_; }
  int length() const { return length_; }
  bool isEmpty() const { return length_ == 0; }

  // Counts the characters before the first NUL (does not read length).
  int textLength() const;
  // Byte-for-byte equality up to and including the NULs.
  bool equals(const QNTastrc& other) const;
  bool operator==(const QNTastrc& other) const { return equals(other); }

  // Comparison by the collation weights of QNTcharTable.h: -1, 0 or 1.
  int compare(const QNTastrc& other, bool caseSensitive = true) const;
  // As compare over at most the first n characters; n < 1 gives 0.
  int compareN(const QNTastrc& other, int n, bool caseSensitive = true) const;
  // 0 when the text begins with prefix, else compare's -1/1 at the difference.
  // An empty prefix gives 0 for the empty text and 1 for any other.
  int comparePrefix(const QNTastrc& prefix, bool caseSensitive = true) const;
  bool endsWith(const QNTastrc& suffix, bool caseSensitive = true) const;
  // The position of the first differing byte; -1 when the texts are equal.
  int firstDifference(const QNTastrc& other) const;
  // Orders paths by the position of their last separator, then their directory.
  int compareDirectory(const QNTastrc& other, bool caseSensitive = true) const;

  // Searches; -1 means not found.
  // Inline, so that a search for a literal compares it without a call.
  int find(const QNTastrc& what, bool caseSensitive = true, int from = 0) const {
    if (what.length_ == 0 || from < 0 || int64_t{from} + what.length_ > length_) return -1;
    return caseSensitive ? findExact(what, from) : findFolded(what, from);
  }
  // A from of -1 (or any from where what does not fit) starts at the last
  // possible position.
  int findLast(const QNTastrc& what, bool caseSensitive = true, int from = -1) const;
  // what as a whole word, between word separators.
  int findWord(const QNTastrc& what, bool caseSensitive = true) const;
  int findFirstOf(const QNTastrc& set, int from = 0) const;
  // A negative from means length - 1.
  int findLastOf(const QNTastrc& set, int from = -1) const;
  int findFirstNotOf(const QNTastrc& set, int from = 0) const;
  int findLastNotOf(const QNTastrc& set, int from = -1) const;
  bool containsAny(bool control, bool space, bool high) const;
  bool hasUtf8Bom() const;
  bool hasMixedCase() const;

  // Reads the whole text as a 64-bit integer: 0 when every character was
  // read, the position of the first other character when a number was read
  // before it, -1 when there is no number, -2 for a bad radix. A radix >= 2
  // allows the prefixes 0x, #, $, % and o; -2..-16 mean that radix without
  // prefixes.
  int toInt64(int64_t* out, int radix = 10) const;
  // strtod in the POSIX locale: 0, -1 for the empty text, -2 when characters
  // remain after the number.
  int toDouble(double* out) const;

 protected:
  static const char* emptyText() { return kEmpty; }

  const char* text_ = kEmpty;
  int32_t length_ = 0;

 private:
  // memchr finds the candidates for the first character; only they are
  // compared. what is not empty and fits from from on.
  int findExact(const QNTastrc& what, int from) const {
    const char* const last = text_ + (length_ - what.length_);
    const auto rest = static_cast<size_t>(what.length_ - 1);
    for (const char* p = text_ + from; p <= last; ++p) {
      p = static_cast<const char*>(
          std::memchr(p, what.text_[0], static_cast<size_t>(last - p) + 1));
      if (p == nullptr) return -1;
      if (std::memcmp(p + 1, what.text_ + 1, rest) == 0) return static_cast<int>(p - text_);
    }
    return -1;
  }
  int findFolded(const QNTastrc& what, int from) const;
  int scanForward(const QNTastrc& set, int from, bool member) const;
  int scanBackward(const QNTastrc& set, int from, bool member) const;

  static constexpr char kEmpty[1] = {0};
};
