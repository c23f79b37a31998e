/*
 * Compares, searches and parses a text known by pointer and length, without owning or copying its
 * characters. The comparisons run through one loop that goes by the NULs or a given count, while
 * the searches go by the stored length and return positions from the start of the view, or -1.
 * Ignoring case and ordering characters both rest on the shared character table. Since strlen,
 * strcmp and strtod are applied to the pointer, the text must end with a NUL.
 */
#include "QNFTlib/strings/QNTastrc.h"

#include <cstdlib>
#include <cstring>

#include "QNFTlib/strings/QNTcharTable.h"

namespace {

// Unsigned, so that bytes of 128 and above can index the character table.
unsigned char byteAt(const char* p, int i) { return static_cast<unsigned char>(p[i]); }

// NUL is never a member, even if the set's length spans one, so the "not of" scans stop at a NUL.
bool inSet(const QNTastrc& set, unsigned char c) {
  return c != 0 && std::memchr(set.text(), c, static_cast<size_t>(set.length())) != nullptr;
}

// The -1/1 of a comparison at a differing pair of (folded) characters.
int orderAt(unsigned char own, unsigned char other) {
  const QNTcharInfo* t = charTable();
  // The table's weight decides the order, not the byte value.
  return t[other].weight > t[own].weight ? -1 : 1;
}

// Compares at most n characters; n < 0 means up to the NULs.
int compareUpTo(const char* a, const char* b, int n, bool caseSensitive) {
  const QNTcharInfo* t = charTable();
  for (int i = 0; n < 0 || i < n; ++i) {
    unsigned char x = byteAt(a, i);
    unsigned char y = byteAt(b, i);
    if (!caseSensitive) {
      x = t[x].upper;
      y = t[y].upper;
    }
    if (x != y) return orderAt(x, y);
    // Ends the loop at a common NUL. When only one text ends, the line above has already returned.
    if (x == 0) return 0;
  }
  return 0;
}

// Whether what occurs at p, comparing until the end of what; a NUL in the
// text is a mismatch.
bool matchesAt(const char* p, const QNTastrc& what, bool caseSensitive) {
  // Reads the full length of what at p, so callers first make sure that many characters are left.
  if (caseSensitive) return std::memcmp(p, what.text(), static_cast<size_t>(what.length())) == 0;
  const QNTcharInfo* t = charTable();
  for (int i = 0; i < what.length(); ++i) {
    unsigned char c = byteAt(p, i);
    if (c == 0 || t[c].upper != t[byteAt(what.text(), i)].upper) return false;
  }
  return true;
}

bool isWordSeparator(unsigned char c) {
  // strchr also finds the terminating NUL of its list, so 0 has to be excluded.
  return c != 0 && std::strchr(" \r\n\";,.:'/", c) != nullptr;
}

int lastSeparator(const QNTastrc& s) {
  for (int i = s.length() - 1; i >= 0; --i) {
    if (s.text()[i] == '/' || s.text()[i] == '\\') return i;
  }
  return -1;
}

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The radix a prefix at p chooses and the prefix's length; 0 when none.
int prefixRadix(const char* p, int remaining, int* skip) {
  *skip = 1;
  // Needs something behind the x: a bare 0x is no prefix, and its 0 is then read as a digit.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && remaining > 2) {
    *skip = 2;
    return 16;
  }
  switch (p[0]) {
    case '#': return 10;
    case '$': return 16;
    case '%': return 2;
    case 'o': return 8;
    default: *skip = 0; return 0;
  }
}

}  // namespace

QNTastrc::QNTastrc(const QNTastrc& s, int from) {
  // The new view points into the characters of s and is usable only as long as they are. A from
  // outside the text, its end included, sets nothing here.
  if (from >= 0 && from < s.length_) {
    text_ = s.text_ + from;
    length_ = s.length_ - from;
  }
}

QNTastrc& QNTastrc::operator=(const QNTastrc& other) {
  text_ = other.text_;
  length_ = other.length_;
  return *this;
}

void QNTastrc::clear() {
  text_ = kEmpty;
  length_ = 0;
}

// Smaller than length_ when a NUL lies inside the text.
int QNTastrc::textLength() const { return static_cast<int>(std::strlen(text_)); }

bool QNTastrc::equals(const QNTastrc& other) const {
  return length_ == other.length_ && std::strcmp(text_, other.text_) == 0;
}

int QNTastrc::compare(const QNTastrc& other, bool caseSensitive) const {
  return compareUpTo(text_, other.text_, -1, caseSensitive);
}

int QNTastrc::compareN(const QNTastrc& other, int n, bool caseSensitive) const {
  // Caught here because compareUpTo takes a negative n as "no limit".
  return n < 1 ? 0 : compareUpTo(text_, other.text_, n, caseSensitive);
}

int QNTastrc::comparePrefix(const QNTastrc& prefix, bool caseSensitive) const {
  // Without this an empty prefix would compare zero characters and equal every text; here it
  // equals only the empty one.
  if (prefix.length_ == 0) return length_ == 0 ? 0 : 1;
  return compareUpTo(text_, prefix.text_, prefix.length_, caseSensitive);
}

bool QNTastrc::endsWith(const QNTastrc& suffix, bool caseSensitive) const {
  // Keeps the start of the comparison from falling before the text. An empty suffix always
  // matches.
  if (length_ < suffix.length_) return false;
  return matchesAt(text_ + length_ - suffix.length_, suffix, caseSensitive);
}

// When one text is the start of the other, the result is the shorter length: ab and abc differ at
// 2. Equal texts give -1.
int QNTastrc::firstDifference(const QNTastrc& other) const {
  for (int i = 0;; ++i) {
    if (text_[i] != other.text_[i]) return i;
    if (text_[i] == 0) return -1;
  }
}

// The place of the last separator decides before any character does: z/x comes before ab/y because
// 1 is less than 2. Only directories of equal length are compared by content.
int QNTastrc::compareDirectory(const QNTastrc& other, bool caseSensitive) const {
  int pd = lastSeparator(*this);
  int qd = lastSeparator(other);
  if (qd >= 0 && pd < qd) return -1;
  if (pd > qd) return 1;
  return pd < 1 ? 0 : compareN(other, pd, caseSensitive);
}

int QNTastrc::findFolded(const QNTastrc& what, int from) const {
  for (int p = from; p + what.length_ <= length_; ++p) {
    if (matchesAt(text_ + p, what, false)) return p;
  }
  return -1;
}

int QNTastrc::findLast(const QNTastrc& what, bool caseSensitive, int from) const {
  if (what.length_ == 0) return -1;
  // from is the last allowed start of a match, which may extend beyond it. If what does not fit
  // there, the search starts at the last place where it does: ab in abab is found at 2, but with
  // from 1 at 0.
  int start =
      (from >= 0 && int64_t{from} + what.length_ <= length_) ? from : length_ - what.length_;
  for (int p = start; p >= 0; --p) {
    if (matchesAt(text_ + p, what, caseSensitive)) return p;
  }
  return -1;
}

int QNTastrc::findWord(const QNTastrc& what, bool caseSensitive) const {
  if (length_ == 0 || what.length_ == 0 || what.length_ > length_) return -1;
  // Goes on one character after a rejected hit, so overlapping candidates are seen too. For cat in
  // "concat cat" the hit at 3 fails because n precedes it, and 7 is returned.
  for (int p = find(what, caseSensitive, 0); p >= 0; p = find(what, caseSensitive, p + 1)) {
    int end = p + what.length_;
    bool before = p == 0 || isWordSeparator(byteAt(text_, p - 1));
    bool after = end == length_ || text_[end] == 0 || isWordSeparator(byteAt(text_, end));
    if (before && after) return p;
  }
  return -1;
}

int QNTastrc::findFirstOf(const QNTastrc& set, int from) const {
  return scanForward(set, from, true);
}

int QNTastrc::findLastOf(const QNTastrc& set, int from) const {
  return scanBackward(set, from, true);
}

int QNTastrc::findFirstNotOf(const QNTastrc& set, int from) const {
  return scanForward(set, from, false);
}

int QNTastrc::findLastNotOf(const QNTastrc& set, int from) const {
  return scanBackward(set, from, false);
}

int QNTastrc::scanForward(const QNTastrc& set, int from, bool member) const {
  // An empty set gives -1 for both kinds of scan, so callers that want "nothing to skip" must test
  // for it themselves.
  if (set.length_ == 0 || from < 0 || from >= length_) return -1;
  for (int p = from; p < length_; ++p) {
    if (inSet(set, byteAt(text_, p)) == member) return p;
  }
  return -1;
}

int QNTastrc::scanBackward(const QNTastrc& set, int from, bool member) const {
  // A negative from means the last character here, whereas scanForward rejects it.
  if (from < 0) from = length_ - 1;
  if (length_ == 0 || set.length_ == 0 || from >= length_) return -1;
  for (int p = from; p >= 0; --p) {
    if (inSet(set, byteAt(text_, p)) == member) return p;
  }
  return -1;
}

bool QNTastrc::containsAny(bool control, bool space, bool high) const {
  for (int i = 0; i < length_; ++i) {
    unsigned char c = byteAt(text_, i);
    if ((high && c >= 128) || (control && c < 32) || (space && c == ' ')) return true;
  }
  return false;
}

bool QNTastrc::hasUtf8Bom() const {
  // The length test comes first so that a short text is not read past its end.
  return length_ >= 3 && std::memcmp(text_, "\xEF\xBB\xBF", 3) == 0;
}

bool QNTastrc::hasMixedCase() const {
  bool lower = false;
  bool upper = false;
  for (int i = 0; i < length_ && !(lower && upper); ++i) {
    char c = text_[i];
    // Only ASCII letters count; the character table is not used.
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
  }
  return lower && upper;
}

// Returns 0 when the whole text was read, the position of the first other character when it
// stopped early, -1 without digits and -2 without a usable radix. *out is written only for results
// of 0 and above: "12 kg" in radix 10 stores 12 and returns 2.
int QNTastrc::toInt64(int64_t* out, int radix) const {
  if (length_ == 0) return -1;
  int pos = 0;
  bool negative = text_[0] == '-';
  if (text_[0] == '-' || text_[0] == '+') {
    if (length_ == 1) return -1;
    pos = 1;
  }
  int chosen = 0;
  if (radix >= 2) {
    int skip = 0;
    chosen = prefixRadix(text_ + pos, length_ - pos, &skip);
    pos += skip;
    // A prefix wins over the argument: $1F with radix 10 gives 31. A radix above 16 therefore
    // accepts only texts with a prefix, and a negative one, handled below, looks for no prefix at
    // all.
    if (chosen == 0 && radix <= 16) chosen = radix;
  } else if (radix <= -2 && radix >= -16) {
    chosen = -radix;
  }
  if (chosen == 0) return -2;
  if (pos >= length_) return -1;
  const int digitsStart = pos;
  // Collected unsigned because the magnitude of the smallest int64 does not fit the signed type.
  uint64_t value = 0;
  for (; pos < length_; ++pos) {
    int digit = digitValue(byteAt(text_, pos));
    if (digit < 0) break;
    value = value * static_cast<uint64_t>(chosen) + static_cast<uint64_t>(digit);
  }
  if (pos == digitsStart) return -1;
  *out = static_cast<int64_t>(negative ? uint64_t{0} - value : value);
  return pos == length_ ? 0 : pos;
}

int QNTastrc::toDouble(double* out) const {
  if (length_ == 0) return -1;
  char* end = nullptr;
  double value = std::strtod(text_, &end);
  // strtod stops at the first character it cannot use, so anything left over, or no number at all,
  // gives -2 and leaves *out alone.
  if (end != text_ + length_) return -2;
  *out = value;
  return 0;
}
