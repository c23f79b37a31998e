/*
 * Implements a string whose copies share one counted block and separate when one of them is
 * edited. Edits that change the length go through reshape(), those that keep it through detach();
 * both give the string a block of its own before characters change. A string without text normally
 * has no block at all, and many methods test for that first. The text carries no terminator until
 * cstr() writes one, so a block must have room behind its length. Negative positions count from
 * the end, and running out of memory does not return to the caller.
 */
#include "QNFTlib/qnstring/QNTstr.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <utility>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstrErrors.h"

namespace {

constexpr const char* kModule = "QNstring";
// The part of a block that is not text: a block of 64 bytes has a capacity of 52 characters.
constexpr int kHeaderSize = 12;
// A block is kept while it has at most this many unused characters behind the text.
constexpr int kMaxSlack = 51;
// Far below INT_MAX, so that block sizes and sums of lengths never overflow.
constexpr int kMaxLength = INT_MAX / 2;

// The umlaut table: ä ö ü Ä Ö Ü ß in ISO 8859-1 and in code page 437.
constexpr char kLatin1Umlauts[] = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
// The three umlaut tables run in parallel: an index found in one is used in another, so their
// order must stay the same.
constexpr char kDosUmlauts[] = "\x84\x94\x81\x8E\x99\x9A\xE1";
constexpr const char* kUmlautForms[7] = {"ae", "oe", "ue", "Ae", "Oe", "Ue", "ss"};

// Second bytes after C3 of the UTF-8 umlauts, and their two-letter forms.
struct Utf8Form {
  unsigned char second;
  const char* form;
};
constexpr Utf8Form kUtf8Umlauts[] = {{0x84, "Ae"}, {0x96, "Oe"}, {0x9C, "Ue"}, {0x9F, "ss"},
                                     {0xA4, "ae"}, {0xB6, "oe"}, {0xBC, "ue"}};
// Second bytes after C3 that become the single ISO 8859-1 byte second + 0x40.
constexpr unsigned char kUtf8Latin1[] = {0x80, 0x84, 0x88, 0x89, 0x96, 0x9C, 0x9F, 0xA4, 0xA8, 0xA9,
                                         0xAB, 0xAD, 0xAF, 0xB0, 0xB2, 0xB3, 0xB6, 0xBA, 0xBC};

// Callers go on to use the memory they asked for, so this must not return.
[[noreturn]] void outOfHeap(int line) {
  QNFlibError("Out of string heap space", line, kModule, nullptr);
}

// Index in a 7-character umlaut column, or -1.
int umlautIndex(const char* column, char c) {
  if (c == 0) return -1;
  const void* at = std::memchr(column, c, 7);
  return at == nullptr ? -1 : static_cast<int>(static_cast<const char*>(at) - column);
}

int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Value of a digit or letter (either case, letters from 10 on), or -1.
int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Both functions stop at a NUL standing at the same place in both texts and ignore what follows;
// operator== uses memcmp and compares those bytes too.
int compareN(const char* a, const char* b, int n, bool cs) {
  return cs ? std::strncmp(a, b, static_cast<size_t>(n))
            : strncasecmp(a, b, static_cast<size_t>(n));
}

}  // namespace

// ---- blocks ---------------------------------------------------------------------

int QNTstr::blockSizeFor(int length) { return (length + 31) / 32 * 32 + 32; }

// Returns a block with one reference, which belongs to the caller. With a null text the characters
// stay unset and the caller must fill them. No terminator is written. The size must come from
// blockSizeFor() or leave at least one character beyond the length.
QNTstr::Block* QNTstr::allocateCopy(const char* text, int length, int size) {
  void* memory = std::malloc(static_cast<size_t>(size));
  if (memory == nullptr) outOfHeap(__LINE__);
  Block* block = static_cast<Block*>(memory);
  block->length = static_cast<uint32_t>(length);
  block->capacity = static_cast<uint32_t>(size - kHeaderSize);
  block->references = 1;
  if (text != nullptr && length > 0) std::memcpy(block->text(), text, static_cast<size_t>(length));
  return block;
}

QNTstr::Block* QNTstr::allocate(int length) {
  return allocateCopy(nullptr, length, blockSizeFor(length));
}

void QNTstr::release() {
  if (block_ == nullptr) return;
  if (--block_->references == 0) std::free(block_);
  block_ = nullptr;
}

// Takes over a reference that is already counted, so a caller sharing another string's block must
// raise the count before the call.
void QNTstr::adopt(Block* block) {
  release();
  block_ = block;
}

int QNTstr::blockSize() const {
  return block_ != nullptr ? static_cast<int>(block_->capacity) + kHeaderSize : 0;
}

// Replaces removeCount characters at position at by insertCount unset ones and returns where they
// start; the caller fills them before anything reads the text. The range must lie inside the text,
// as it is not checked here. An empty result drops the block and returns null unless keepEmpty is
// set. The block may move, so pointers into the old text are invalid afterwards. With "Hello", at
// 1, removing 2 and inserting 1, behind is 2 and the new length 4.
char* QNTstr::reshape(int at, int removeCount, int insertCount, bool keepEmpty) {
  const int oldLength = length();
  const int behind = oldLength - at - removeCount;
  const int newLength = oldLength - removeCount + insertCount;
  if (newLength > kMaxLength) outOfHeap(__LINE__);
  if (newLength <= 0 && !keepEmpty) {
    release();
    return nullptr;
  }
  if (block_ != nullptr && block_->references <= 1) {
    const int capacity = static_cast<int>(block_->capacity);
    // With a capacity of 52, lengths 1 to 51 stay in the block. A length of 52 does not, because
    // the terminator needs one more place.
    if (capacity - kMaxSlack <= newLength && newLength < capacity) {
      char* t = text();
      // The tail moves only when its place changes, and with memmove because old and new place can
      // overlap.
      if (removeCount != insertCount && behind > 0)
        std::memmove(t + at + insertCount, t + at + removeCount, static_cast<size_t>(behind));
      block_->length = static_cast<uint32_t>(newLength);
      return t + at;
    }
  }
  // Rounds up to 32 and adds 32: length 33 gives 96 bytes and a capacity of 84, so at least 20
  // places stay unused behind the text.
  int size = blockSizeFor(newLength);
  if (block_ != nullptr && block_->references > 1) {
    // A shared block is first copied into a block sized for its own length; the reuse
    // rule then decides whether that copy is kept.
    const int detached = blockSizeFor(oldLength) - kHeaderSize;
    // A shared text of 40 characters growing to 70 gets 96 bytes here, as 70 lies between 33 and
    // 83; its own length would have asked for 128.
    if (detached - kMaxSlack <= newLength && newLength < detached) size = detached + kHeaderSize;
  }
  Block* fresh = allocateCopy(nullptr, newLength, size);
  if (block_ != nullptr) {
    if (at > 0) std::memcpy(fresh->text(), text(), static_cast<size_t>(at));
    if (behind > 0)
      std::memcpy(fresh->text() + at + insertCount, text() + at + removeCount,
                  static_cast<size_t>(behind));
  }
  // Done last, because the copies above still read the old block; other strings sharing it keep
  // it.
  adopt(fresh);
  return fresh->text() + at;
}

// Makes the block private for changes that keep the length. Returns the length, 0 without a block,
// so callers can use it directly as a loop bound. The text may move, so text() has to be read
// again afterwards.
int QNTstr::detach() {
  if (block_ == nullptr) return 0;
  const int n = length();
  if (block_->references > 1) adopt(allocateCopy(text(), n, blockSizeFor(n)));
  return n;
}

// ---- construction and access ----------------------------------------------------------

QNTstr::QNTstr(const QNTstr& other) : block_(other.block_) {
  if (block_ != nullptr) ++block_->references;
}

QNTstr::QNTstr(const char* text, int n) {
  if (text == nullptr || n == 0) return;
  // A NUL ends the text even when n is larger: "ab", NUL, "cd" with n = 5 gives "ab". A negative n
  // takes everything up to the NUL.
  const size_t length = n < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(n));
  if (length == 0) return;
  if (length > static_cast<size_t>(kMaxLength)) outOfHeap(__LINE__);
  block_ = allocateCopy(text, static_cast<int>(length), blockSizeFor(static_cast<int>(length)));
}

QNTstr::QNTstr(char c, int count) {
  if (c == 0 || count < 1) return;
  if (count > kMaxLength) outOfHeap(__LINE__);
  block_ = allocate(count);
  std::memset(text(), c, static_cast<size_t>(count));
}

QNTstr::QNTstr(long long value) {
  // The longest value, LLONG_MIN, takes 20 characters and the terminator.
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lld", value);
  block_ = allocateCopy(digits, n, blockSizeFor(n));
}

// Copies exactly n bytes and keeps NUL bytes, which the constructor taking a pointer and a count
// would stop at.
QNTstr QNTstr::raw(const char* data, int n) {
  QNTstr s;
  if (n > 0) s.block_ = allocateCopy(data, n, blockSizeFor(n));
  return s;
}

// Goes through the constructor, so a piece ends at the first NUL inside it, unlike the pieces made
// with raw().
QNTstr QNTstr::piece(int i, int n) const { return QNTstr(text() + i, n); }

QNTstr& QNTstr::operator=(const QNTstr& other) {
  if (block_ == other.block_) return *this;
  if (other.block_ != nullptr) ++other.block_->references;
  adopt(other.block_);
  return *this;
}

QNTstr& QNTstr::operator=(QNTstr&& other) noexcept {
  if (this != &other) {
    Block* taken = other.block_;
    other.block_ = nullptr;
    if (taken == block_) {
      // Both strings held the same block, so two references become one. The count cannot reach 0
      // here, since this string still holds the block.
      if (taken != nullptr) --taken->references;
    } else {
      adopt(taken);
    }
  }
  return *this;
}

QNTstr& QNTstr::operator=(const char* text) {
  assign(text, -1);
  return *this;
}

void QNTstr::assign(const char* text, int n) {
  if (block_ != nullptr && text == this->text()) return;
  *this = QNTstr(text, n);  // copies before the old block is dropped
}

void QNTstr::assignPrivate(const QNTstr& other) {
  *this = other;
  detach();
}

// Writes the terminator just behind the text, which changes no character and is therefore harmless
// to strings sharing the block. The pointer is never null, but is valid only until the string is
// changed or destroyed.
const char* QNTstr::cstr() const {
  if (block_ == nullptr) return "";
  text()[block_->length] = 0;
  return text();
}

// With a null buf the result comes from new[] and the caller has to delete[] it; a given buffer
// needs length() + 1 bytes.
char* QNTstr::toBuffer(char* buf) const {
  const int n = length();
  if (buf == nullptr) buf = new char[static_cast<size_t>(n) + 1];
  if (n > 0) std::memcpy(buf, text(), static_cast<size_t>(n));
  buf[n] = 0;
  return buf;
}

char* QNTstr::toBuffer(char* buf, int n) const {
  if (buf == nullptr || n < 1) return buf;
  const int copied = std::min(n, length());
  if (copied > 0) std::memcpy(buf, text(), static_cast<size_t>(copied));
  // "abc" with n = 5 fills the rest with two zeros; with n = 2 it gives "ab" without a terminator.
  if (copied < n) std::memset(buf + copied, 0, static_cast<size_t>(n - copied));
  return buf;
}

// Discards the old text and returns n writable characters plus a terminator. For n below 2 or a
// fill of 0 or less it returns null and the string stays empty. The length is n from the start,
// whatever the caller writes later.
char* QNTstr::makeBuffer(int n, int fill) {
  release();
  if (n < 2 || fill <= 0) return nullptr;
  if (n > kMaxLength) outOfHeap(__LINE__);
  block_ = allocate(n);
  std::memset(text(), static_cast<char>(fill), static_cast<size_t>(n));
  text()[n] = 0;
  return text();
}

bool QNTstr::wipe() {
  if (block_ == nullptr) return true;
  // Zeroing a shared block would erase the text of the other strings, so nothing is done and false
  // reported. Otherwise the whole capacity is cleared, including leftovers behind the text, while
  // the length stays.
  if (block_->references > 1) return false;
  std::memset(text(), 0, block_->capacity);
  return true;
}

// With a limit of 5, -1 becomes 4, while 5 and -6 both give -1. A limit of 0 has no valid
// position.
int QNTstr::normalise(int i, int limit) {
  if (i < 0) i += limit;
  return i >= 0 && i < limit ? i : -1;
}

int QNTstr::charAt(int i) const {
  const int at = index(i);
  // Unsigned, so a byte E4 comes back as 228 and cannot be confused with a negative number; 0 also
  // stands for a position outside the text.
  return at < 0 ? 0 : static_cast<unsigned char>(text()[at]);
}

int QNTstr::charSum() const {
  int sum = 0;
  // The cast fixes the sign on platforms where plain char is unsigned: a byte E4 adds -28.
  for (int i = 0; i < length(); ++i) sum += static_cast<signed char>(text()[i]);
  return sum;
}

// ---- comparison ----------------------------------------------------------------------

bool operator==(const QNTstr& a, const QNTstr& b) {
  if (a.block_ == b.block_) return true;
  // A string without a block differs from one that holds an empty block, as filter() can leave
  // behind.
  if (a.block_ == nullptr || b.block_ == nullptr || a.length() != b.length()) return false;
  return std::memcmp(a.text(), b.text(), static_cast<size_t>(a.length())) == 0;
}

bool QNTstr::equals(const QNTstr& other, bool cs) const {
  if (block_ == other.block_) return true;
  if (block_ == nullptr || other.block_ == nullptr || length() != other.length()) return false;
  return compareN(text(), other.text(), length(), cs) == 0;
}

// A string without a block sorts before any that has one. An n of 1 or more limits the comparison
// to that many characters, otherwise the whole texts count.
int QNTstr::compare(const QNTstr& other, bool cs, int n) const {
  if (block_ == other.block_) return 0;
  if (block_ == nullptr) return -1;
  if (other.block_ == nullptr) return 1;
  // The str functions need terminated texts, which only cstr() provides.
  const char* a = cstr();
  const char* b = other.cstr();
  if (n >= 1) return compareN(a, b, n, cs);
  return cs ? std::strcmp(a, b) : strcasecmp(a, b);
}

// Only the length both have in common counts: "ab" and "abc" give 0, and so does a string without
// a block.
int QNTstr::comparePrefix(const QNTstr& other, bool cs) const {
  if (block_ == other.block_ || block_ == nullptr || other.block_ == nullptr) return 0;
  const int n = std::min(length(), other.length());
  return n == 0 ? 0 : compareN(text(), other.text(), n, cs);
}

int QNTstr::compareSuffix(const QNTstr& other, bool cs) const {
  if (block_ == other.block_ || block_ == nullptr || other.block_ == nullptr) return 0;
  const int n = std::min(length(), other.length());
  // Both ends are lined up: for "file.txt" and "txt" the last three characters of each are
  // compared.
  return n == 0 ? 0 : compareN(text() + length() - n, other.text() + other.length() - n, n, cs);
}

// Here other has to be present in full: "abc" against "ab" gives 0, "ab" against "abc" gives -1
// without looking at the characters.
int QNTstr::compareStart(const QNTstr& other, bool cs) const {
  if (block_ == other.block_) return 0;
  if (block_ == nullptr || length() < other.length()) return -1;
  if (other.block_ == nullptr) return 1;
  return other.length() == 0 ? 0 : compareN(text(), other.text(), other.length(), cs);
}

int QNTstr::compareEnd(const QNTstr& other, bool cs) const {
  if (block_ == other.block_) return 0;
  if (block_ == nullptr || length() < other.length()) return -1;
  if (other.block_ == nullptr) return 1;
  // Same rule as compareStart(), applied to the last n characters.
  const int n = other.length();
  return n == 0 ? 0 : compareN(text() + length() - n, other.text(), n, cs);
}

// ---- search --------------------------------------------------------------------------

int QNTstr::findText(const QNTstr& what, int from, bool backwards, bool cs) const {
  if (block_ == nullptr || what.block_ == nullptr) return -1;
  const int n = length();
  const int w = what.length();
  const int start = index(from);
  if (start < 0 || w > n) return -1;
  const char* t = text();
  const char* needle = what.text();
  auto matches = [&](int i) {
    return cs ? std::memcmp(t + i, needle, static_cast<size_t>(w)) == 0
              : compareN(t + i, needle, w, false) == 0;
  };
  if (backwards) {
    // A match cannot start later than n - w: looking for 3 characters in 10 from the end begins at
    // index 7.
    for (int i = std::min(start, n - w); i >= 0; --i)
      if (matches(i)) return i;
  } else {
    for (int i = start; i <= n - w; ++i)
      if (matches(i)) return i;
  }
  return -1;
}

int QNTstr::find(const QNTstr& what, int from, bool backwards) const {
  return findText(what, from, backwards, true);
}

int QNTstr::findNoCase(const QNTstr& what, int from, bool backwards) const {
  return findText(what, from, backwards, false);
}

int QNTstr::findChar(int c, int from, bool backwards) const {
  // Only 7-bit characters can be found; umlauts and other high bytes give -1, and afterLast() and
  // beforeFirst() inherit this.
  if (c < 1 || c > 127) return -1;
  const char set = static_cast<char>(c);
  return findInSet(QNTstr(&set, 1), from, backwards, true);
}

// Returns the first position, in the chosen direction, whose membership in the set equals inSet.
// With inSet false this finds the end of a run of separators.
int QNTstr::findInSet(const QNTstr& set, int from, bool backwards, bool inSet) const {
  if (block_ == nullptr || set.block_ == nullptr) return -1;
  const int start = index(from);
  if (start < 0) return -1;
  const char* t = text();
  const char* s = set.text();
  const auto setLength = static_cast<size_t>(set.length());
  const int step = backwards ? -1 : 1;
  for (int i = start; i >= 0 && i < length(); i += step)
    if ((std::memchr(s, t[i], setLength) != nullptr) == inSet) return i;
  return -1;
}

int QNTstr::findAnyOf(const QNTstr& set, int from, bool backwards) const {
  return findInSet(set, from, backwards, true);
}

int QNTstr::findNotOf(const QNTstr& set, int from, bool backwards) const {
  return findInSet(set, from, backwards, false);
}

// ---- extraction ----------------------------------------------------------------------

QNTstr QNTstr::tail(int from) const {
  const int at = index(from);
  return at < 0 ? QNTstr() : piece(at, length() - at);
}

// Both ends are included: from "abcdef", sub(1, 3) is "bcd" and sub(-2, -1) is "ef". Ends outside
// the text or in the wrong order give an empty string.
QNTstr QNTstr::sub(int a, int b) const {
  const int from = index(a);
  const int to = index(b);
  if (from < 0 || to < 0 || to < from) return QNTstr();
  return piece(from, to - from + 1);
}

QNTstr QNTstr::left(int n) const {
  if (block_ == nullptr || n == 0) return QNTstr();
  const int len = length();
  if (n > 0) return raw(text(), std::min(n, len));
  // A negative n takes characters from the right: left(-3) of "abcdef" is "def". Testing against
  // -len first also avoids negating INT_MIN.
  const int count = n < -len ? len : -n;
  return raw(text() + len - count, count);
}

QNTstr QNTstr::afterLast(char c) const {
  const int at = findChar(c, -1, true);
  // A character at the very end has nothing behind it and gives the same empty result as one that
  // is missing.
  if (at < 0 || at == length() - 1) return QNTstr();
  return raw(text() + at + 1, length() - at - 1);
}

QNTstr QNTstr::beforeFirst(char c) const {
  const int at = findChar(c, 0, false);
  return at <= 0 ? QNTstr() : raw(text(), at);
}

QNTstr QNTstr::extract(int from, int to) {
  QNTstr taken = sub(from, to);
  erase(from, to);
  return taken;
}

QNTstr QNTstr::token(const QNTstr& separators, bool remove) {
  if (separators.block_ == nullptr) return *this;
  // Leading separators are skipped, so several in a row count as one.
  const int start = findNotOf(separators, 0, false);
  if (start < 0) {
    clear();
    return QNTstr();
  }
  int end = findAnyOf(separators, start, false);
  if (end < 0) end = length();
  QNTstr result = raw(text() + start, end - start);
  // The separator that ended the token stays in front for the next call to skip: ",a,b" yields "a"
  // and leaves ",b".
  if (remove) reshape(0, end, 0);
  return result;
}

QNTstr QNTstr::nextWord(bool remove) {
  const int n = length();
  int start = 0;
  while (start < n && isBlank(text()[start])) ++start;
  if (start == n) {
    clear();
    return QNTstr();
  }
  int end = start;
  int consumed = 0;
  if (text()[start] == '"') {
    ++start;
    end = start;
    while (end < n && text()[end] != '"') ++end;
    // The closing quote is consumed but not returned; without one the word runs to the end. A
    // quoted a b followed by blank and c returns a b and leaves the blank and c.
    consumed = end < n ? end + 1 : n;
  } else {
    while (end < n && !isBlank(text()[end])) ++end;
    consumed = end;
  }
  QNTstr result = raw(text() + start, end - start);
  if (remove) reshape(0, consumed, 0);
  return result;
}

// Cuts at the first character from the set and drops that character: "a;b;c" yields "a" and leaves
// "b;c". Unlike token(), two separators in a row yield an empty piece.
QNTstr QNTstr::splitAt(const QNTstr& set, bool remove) {
  if (set.block_ == nullptr || block_ == nullptr) return *this;
  const int at = findAnyOf(set, 0, false);
  if (at < 0) {
    QNTstr all = *this;
    if (remove) clear();
    return all;
  }
  QNTstr result = raw(text(), at);
  if (remove) reshape(0, at + 1, 0);
  return result;
}

// ---- editing -------------------------------------------------------------------------

void QNTstr::insertRaw(int at, const char* data, int n) {
  if (n < 1) return;
  // Characters of this string's own block stay alive in a held reference, which also
  // makes the edit go to a new block.
  QNTstr held;
  if (block_ != nullptr && data >= text() && data < text() + block_->capacity) held = *this;
  std::memcpy(reshape(at, 0, n), data, static_cast<size_t>(n));
}

void QNTstr::appendRaw(const char* data, int n) { insertRaw(length(), data, n); }

QNTstr& QNTstr::operator+=(const QNTstr& other) {
  if (other.block_ == nullptr) return *this;
  // A string without a block just shares the other's block; nothing is copied until one of them
  // changes.
  if (block_ == nullptr) return *this = other;
  appendRaw(other.text(), other.length());
  return *this;
}

QNTstr& QNTstr::operator+=(char c) {
  if (c != 0) appendChar(c);
  return *this;
}

// Stores any character, even 0, which operator+= leaves out.
void QNTstr::appendChar(char c) { *reshape(length(), 0, 1) = c; }

void QNTstr::appendChars(char c, int n) {
  if (n < 1 || c == 0) return;
  std::memset(reshape(length(), 0, n), c, static_cast<size_t>(n));
}

void QNTstr::insert(int at, const QNTstr& s) {
  if (s.block_ == nullptr) return;
  // length() itself is a valid position here and appends, which index() would refuse. An at of -1
  // inserts before the last character.
  if (at < 0) at += length();
  if (at < 0 || at > length()) return;
  insertRaw(at, s.text(), s.length());
}

void QNTstr::insertChars(int at, char c, int n) {
  if (n < 1 || c == 0) return;
  if (block_ == nullptr) {
    *this = QNTstr(c, n);
    return;
  }
  if (at < 0) at += length();
  if (at < 0 || at > length()) return;
  std::memset(reshape(at, 0, n), c, static_cast<size_t>(n));
}

// Both ends are included: erase(1, 2) turns "abcdef" into "adef". Invalid positions leave the text
// unchanged.
void QNTstr::erase(int from, int to) {
  const int a = index(from);
  const int b = index(to);
  if (a < 0 || b < 0 || b < a) return;
  reshape(a, b - a + 1, 0);
}

// Returns 1 only when a character was removed and text remains: "a/" gives 1 for '/', while "/" is
// emptied and gives 0. chopIf() reports 1 for both.
int QNTstr::chop(char c) { return chopIf(c) != 0 && length() > 0 ? 1 : 0; }

void QNTstr::replace(int from, int to, const QNTstr& s) {
  const int a = index(from);
  const int b = index(to);
  if (a < 0 || b < 0 || b < a) return;
  const QNTstr held = s;  // s may be this string
  char* room = reshape(a, b - a + 1, held.length());
  // There is no room to fill when the whole text was replaced by nothing, since reshape() then
  // returns null.
  if (room != nullptr && held.length() > 0)
    std::memcpy(room, held.text(), static_cast<size_t>(held.length()));
}

void QNTstr::setCharAt(int i, int c) {
  const int at = index(i);
  if (at < 0 || c < 1 || c > 255) return;
  // Separates the string before writing, so that copies sharing the block keep their character.
  detach();
  text()[at] = static_cast<char>(c);
}

int QNTstr::trimRun(int pos, const QNTstr& set, bool backwards) {
  const int at = index(pos);
  if (at < 0 || set.block_ == nullptr) return 0;
  // Finds the first character outside the set, which bounds the run. For "ab" and two blanks,
  // backwards from the end, at is 3 and other 1, so two characters go from index 2. When the
  // character at pos is not in the set, other equals at and the count is 0.
  const int other = findNotOf(set, at, backwards);
  int from = at;
  int count = 0;
  if (backwards) {
    from = other + 1;  // other is -1 when the run reaches index 0
    count = at - other;
  } else {
    count = (other < 0 ? length() : other) - at;
  }
  if (count > 0) reshape(from, count, 0);
  return count;
}

void QNTstr::trim(const QNTstr& set) {
  // If this already removes everything, trimLeading() finds no valid position and does nothing.
  trimRun(-1, set, true);
  trimLeading(set);
}

void QNTstr::trimLeading(const QNTstr& set) { trimRun(0, set, false); }

int QNTstr::chopLast() { return chop('\0'); }

int QNTstr::chopIf(char c) {
  const int n = length();
  // A c of 0 removes the last character whatever it is; this is how chopLast() uses it.
  if (n == 0 || (c != 0 && text()[n - 1] != c)) return 0;
  reshape(n - 1, 1, 0);
  return 1;
}

int QNTstr::filter(const QNTstr& set, char replacement, bool inSet) {
  if (block_ == nullptr || set.block_ == nullptr) return 0;
  const int n = detach();
  char* t = text();
  const char* s = set.text();
  const auto setLength = static_cast<size_t>(set.length());
  int kept = 0;
  int acted = 0;
  for (int i = 0; i < n; ++i) {
    const bool hit = (std::memchr(s, t[i], setLength) != nullptr) == inSet;
    if (hit) ++acted;
    if (hit && replacement != 0) t[i] = replacement;
    // Kept characters move forward over dropped ones in the same buffer; kept never passes i, so
    // nothing unread is overwritten. Dropping '-' from "a-b-c" ends with kept at 3 and acted at 2.
    if (!hit || replacement != 0) t[kept++] = t[i];
  }
  // An emptied string keeps its block here, with length 0.
  if (kept < n) reshape(kept, n - kept, 0, true);
  return acted;
}

void QNTstr::setTrailingSlash(bool on) {
  if (!on) {
    chop('/');
  } else if (lastChar() != '/') {
    appendChar('/');
  }
}

void QNTstr::reverse() {
  const int n = detach();
  std::reverse(text(), text() + n);
}

void QNTstr::toUpper() {
  // The loop writes through the pointer from cstr(), so the block has to be private first; the
  // terminator that cstr() sets ends the loop.
  if (detach() == 0) return;
  for (char* p = const_cast<char*>(cstr()); *p != 0; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

void QNTstr::toLower() {
  if (detach() == 0) return;
  for (char* p = const_cast<char*>(cstr()); *p != 0; ++p)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

// Brings the text to the given width. A positive width fills or cuts on the left, a negative one
// on the right: "ab" with '.' becomes "...ab" for 5 and "ab..." for -5. Without a fill a short
// text stays short, and without a marker a long one stays long.
QNTstr QNTstr::fit(int width, char fill, const char* marker) const {
  if (block_ == nullptr) return QNTstr();
  QNTstr result = *this;
  const int w = width < 0 ? -width : width;
  const int n = length();
  if (n < w) {
    if (fill != 0) {
      if (width > 0) {
        result.insertChars(0, fill, w - n);
      } else {
        result.appendChars(fill, w - n);
      }
    }
    return result;
  }
  if (n == w || marker == nullptr) return result;
  int cut = width > 0 ? 0 : -1;  // -1: at the end
  // A leading digit is the position of the marker and not part of it: "abcdefghij" with width 6
  // and "2.." becomes "ab..ij". Without it, ".." gives "..ghij" for 6 and "abcd.." for -6.
  if (*marker >= '0' && *marker <= '9') {
    cut = *marker++ - '0';
  } else if (*marker == 'R' || *marker == 'r') {
    cut = -1;
    ++marker;
  }
  const int m = static_cast<int>(std::strlen(marker));
  if (m >= w) return QNTstr(marker);
  const QNTstr mark(marker);
  // A position too far right would push the marker past the width, so it moves to the end.
  if (cut < 0 || cut > w - m) cut = w - m;
  // Room for the marker at the cut; the cut keeps at most width characters in all.
  result.reshape(cut, n - w + m, 0);
  result.insert(cut, mark);
  return result;
}

// Treats the text as a number without a point whose last decimals digits are the fraction. With
// '.', 2 and ',' "1234567" becomes "12.345,67".
int QNTstr::groupDigits(char separator, int decimals, char point) {
  if (length() == 0) return 0;
  int integerEnd = length();
  if (decimals > 0) {
    // Zeros are added until one digit stands before the point: "5" with two decimals becomes "005"
    // and then "0,05".
    if (length() <= decimals) insertChars(0, '0', decimals + 1 - length());
    integerEnd = length() - decimals;
    if (point != 0) insertChars(integerEnd, point, 1);
  }
  if (separator != 0) {
    const int first = (firstChar() == '-' || firstChar() == '+') ? 1 : 0;
    // Works from right to left, so an inserted separator does not shift the places still to come.
    // Stopping above first avoids a separator at the front or right after a sign, as in "-123".
    for (int at = integerEnd - 3; at > first; at -= 3) insertChars(at, separator, 1);
  }
  return length();
}

// ---- conversions ---------------------------------------------------------------------

void QNTstr::latin1ToDos() {
  // One byte replaces one byte, so the length stays and a private block is enough.
  const int n = detach();
  for (int i = 0; i < n; ++i) {
    const int k = umlautIndex(kLatin1Umlauts, text()[i]);
    if (k >= 0) text()[i] = kDosUmlauts[k];
  }
}

void QNTstr::dosToLatin1() {
  const int n = detach();
  for (int i = 0; i < n; ++i) {
    const int k = umlautIndex(kDosUmlauts, text()[i]);
    if (k >= 0) text()[i] = kLatin1Umlauts[k];
  }
}

void QNTstr::umlautsToAscii() {
  // Runs backwards because a replacement adds a character: positions still to be visited do not
  // move. The two code tables have no byte in common, so the order of the lookups does not matter.
  for (int i = length() - 1; i >= 0; --i) {
    int k = umlautIndex(kLatin1Umlauts, text()[i]);
    if (k < 0) k = umlautIndex(kDosUmlauts, text()[i]);
    if (k >= 0) std::memcpy(reshape(i, 1, 2), kUmlautForms[k], 2);
  }
}

void QNTstr::utf8UmlautsToAscii() {
  const int n = detach();
  // Starts at the last but one byte, so t[i + 1] exists. Two bytes become two letters and the text
  // can be changed in place.
  for (int i = n - 2; i >= 0; --i) {
    char* t = text();
    if (static_cast<unsigned char>(t[i]) != 0xC3) continue;
    for (const Utf8Form& f : kUtf8Umlauts) {
      if (static_cast<unsigned char>(t[i + 1]) == f.second) {
        std::memcpy(t + i, f.form, 2);
        break;
      }
    }
  }
}

void QNTstr::utf8ToLatin1() {
  // Backwards again, as a replacement shortens the text behind i only. C3 A4 becomes A4 + 40 = E4
  // in hexadecimal; pairs not listed stay as they are.
  for (int i = length() - 2; i >= 0; --i) {
    const auto lead = static_cast<unsigned char>(text()[i]);
    const auto next = static_cast<unsigned char>(text()[i + 1]);
    unsigned char single = 0;
    if (lead == 0xC3 &&
        std::find(std::begin(kUtf8Latin1), std::end(kUtf8Latin1), next) != std::end(kUtf8Latin1))
      single = static_cast<unsigned char>(next + 0x40);
    else if (lead == 0xC2 && next == 0xB4)
      single = 0xB4;
    if (single == 0) continue;
    *reshape(i, 2, 1) = static_cast<char>(single);
  }
}

void QNTstr::urlDecodeEscapes(bool plusAsBlank) {
  // The length is read again in each round, since a decoded escape removes two characters. A
  // decoded character is not examined again, so "%2541" becomes "%41" and not "A".
  for (int i = 0; i < length(); ++i) {
    const char c = text()[i];
    if (plusAsBlank && c == '+') {
      detach();
      text()[i] = ' ';
    } else if (c == '%' && i + 2 < length()) {
      const int high = hexDigit(static_cast<unsigned char>(text()[i + 1]));
      const int low = hexDigit(static_cast<unsigned char>(text()[i + 2]));
      // A NUL would cut every later use of the text short: "%00" stays as it is.
      if (high < 0 || low < 0 || (high | low) == 0) continue;
      *reshape(i, 3, 1) = static_cast<char>(high * 16 + low);
    }
  }
}

void QNTstr::urlDecode() { urlDecodeEscapes(true); }

void QNTstr::urlDecodeAmp() {
  urlDecodeEscapes(false);
  const QNTstr amp("&amp;");
  // Keeps the '&' and erases the four characters behind it. The search resumes after that '&', so
  // text encoded twice is decoded only once.
  for (int at = findNoCase(amp, 0, false); at >= 0; at = findNoCase(amp, at + 1, false))
    erase(at + 1, at + 4);
}

// Writes the length, a point and the text: "abc" is added as "3.abc", an empty string as "0.".
// takeCounted() reads this form back.
void QNTstr::appendCounted(const QNTstr& s) {
  const QNTstr held = s;  // s may be this string
  *this += QNTstr(static_cast<long long>(held.length()));
  appendChar('.');
  if (held.length() > 0) appendRaw(held.text(), held.length());
}

// Takes a counted text from the front: "3.abcXY" puts "abc" in out and leaves "XY". Returns -1
// without a block, -2 for a character other than a digit before the point and -3 without a point;
// out and the string are then unchanged.
int QNTstr::takeCounted(QNTstr& out) {
  if (block_ == nullptr) return -1;
  const int n = length();
  int64_t count = 0;
  int i = 0;
  for (; i < n && text()[i] != '.'; ++i) {
    const char c = text()[i];
    if (c < '0' || c > '9') return -2;
    // Capped, so that a long row of digits cannot overflow the 64-bit count.
    count = std::min<int64_t>(count * 10 + (c - '0'), INT_MAX);
  }
  if (i == n) return -3;
  const int start = i + 1;
  const int available = n - start;
  out = raw(text() + start, static_cast<int>(std::min<int64_t>(count, available)));
  // When fewer characters are there than announced, out gets those and the string keeps its text:
  // "5.ab" gives "ab" and stays "5.ab".
  if (count <= available) reshape(0, start + static_cast<int>(count), 0);
  return 0;
}

// Returns 0, one of the error codes, or the place of the first digit that does not fit, counted
// from 1 behind sign and prefix: "12x4" in radix 10 gives 3. The value is stored only on success.
int QNTstr::toInt64(long long* out, int radix) const {
  const int n = length();
  if (n == 0) return QNNstrError::kEmpty;
  const char* t = text();
  int i = 0;
  const bool negative = t[0] == '-';
  if (t[0] == '-' || t[0] == '+') {
    if (++i == n) return QNNstrError::kLoneSign;
  }
  int base = radix;
  bool prefixed = false;
  // From radix 2 on a prefix overrides the radix: "$1F" is 31 even with radix 10. A radix from -2
  // to -16 sets the base and turns prefixes off.
  if (radix >= 2) {
    prefixed = true;
    switch (t[i]) {
      case '#': base = 10, ++i; break;
      case '$': base = 16, ++i; break;
      case '%': base = 2, ++i; break;
      case 'o': base = 8, ++i; break;
      default:
        // At least one character must follow "0x", otherwise the 'x' is treated as a digit and
        // rejected.
        if (t[i] == '0' && n - i >= 3 && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
          base = 16, i += 2;
        } else {
          prefixed = false;
        }
    }
  } else if (radix <= -2 && radix >= -16) {
    base = -radix;
  }
  if (!prefixed && (base < 2 || base > 16)) return QNNstrError::kBadRadix;
  // The magnitude of LLONG_MIN is one more than LLONG_MAX.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t value = 0;
  for (int k = i; k < n; ++k) {
    const int d = digitValue(static_cast<unsigned char>(t[k]));
    if (d < 0 || d >= base) return k - i + 1;
    // Tested before multiplying, so the value cannot wrap. For radix 10 and a positive number,
    // 922337203685477580 may still take a 7 but not an 8.
    if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return k - i + 1;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // Negating in unsigned arithmetic yields LLONG_MIN for a magnitude of 2^63 without signed
  // overflow.
  if (out != nullptr)
    *out = negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
  return 0;
}

int QNTstr::toInt32(int* out, int radix) const {
  long long v = 0;
  const int result = toInt64(&v, radix);
  // Takes the low 32 bits without a range check, so "$FFFFFFFF" gives -1.
  if (result == 0 && out != nullptr) *out = static_cast<int>(static_cast<uint32_t>(v));
  return result;
}

int QNTstr::toInt32(unsigned int* out, int radix) const {
  long long v = 0;
  const int result = toInt64(&v, radix);
  // Here "-1" gives 4294967295.
  if (result == 0 && out != nullptr) *out = static_cast<uint32_t>(v);
  return result;
}

int QNTstr::toInt32(long* out, int radix) const {
  long long v = 0;
  const int result = toInt64(&v, radix);
  // The low 32 bits as the signed 32-bit long of the unit's board.
  if (result == 0 && out != nullptr) *out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return result;
}

// ---- free operators ------------------------------------------------------------------

QNTstr operator+(const QNTstr& a, const QNTstr& b) {
  // Shares the block of a at first; += then gives r a block of its own, and a stays unchanged.
  QNTstr r = a;
  r += b;
  return r;
}

QNTstr operator+(const QNTstr& a, char c) {
  QNTstr r = a;
  r += c;
  return r;
}

QNTstr operator+(const char* a, const QNTstr& b) {
  QNTstr r(a);
  r += b;
  return r;
}

// Prints up to the first NUL in the text; a string without a block prints as empty.
QNTprint& operator<<(QNTprint& p, const QNTstr& s) { return p << s.cstr(); }
