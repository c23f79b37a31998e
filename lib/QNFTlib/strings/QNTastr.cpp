/*
 * Implements a string whose copies share one counted block until one of them is changed. An empty
 * string has no block at all; otherwise text_ points to the characters behind the block header and
 * length_ is at least 1. Methods that change the text first make sure of a sole holder and of room
 * for the closing NUL, mostly through makeWritable, and then move bytes in place. Arguments may be
 * views into the string itself, so their bytes are copied or found again before the old block
 * goes. A broken state is reported with validate's code, as an exception.
 */
#include "QNFTlib/strings/QNTastr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "QNFTlib/base/QNTwordSizeCheck.h"

namespace {

constexpr int32_t kBlockOverhead = 11;
constexpr int64_t kMaxBlockSize = 0x7FFFFFC0;

// Pulls the start-up word-size check into every program that holds strings,
// which is every program of the unit.
[[maybe_unused]] const QNTwordSizeRow* const kWordSizes = QNTwordSizeCheck::table();

enum Statistic { kAllocations, kBytesInUse, kPeakBytes, kBuffersInUse, kPeakBuffers, kStatistics };

// Process-wide plain counters, as cheap as the integers they stand for: each
// is read and written as a whole (relaxed atomics), so strings of different
// threads never make a torn value, though a count taken at the very same
// moment by two threads may be lost.
std::array<std::atomic<int32_t>, kStatistics> statistics{};

int32_t add(Statistic which, int32_t amount) {
  const int32_t value = statistics[which].load(std::memory_order_relaxed) + amount;
  statistics[which].store(value, std::memory_order_relaxed);
  return value;
}

void raisePeak(Statistic peak, int32_t value) {
  if (value > statistics[peak].load(std::memory_order_relaxed))
    statistics[peak].store(value, std::memory_order_relaxed);
}

void countAllocation(int32_t size) {
  add(kAllocations, 1);
  raisePeak(kPeakBytes, add(kBytesInUse, size));
  raisePeak(kPeakBuffers, add(kBuffersInUse, 1));
}

void countRelease(int32_t size) {
  add(kBytesInUse, -size);
  add(kBuffersInUse, -1);
}

// The smallest block is by far the most common one (number texts, names,
// short values) and is freed and wanted again all the time, so each thread
// keeps one freed block of that size for its next string. Sanitizer builds
// free every block, so that a use after its release is still caught.
constexpr int64_t kSmallBlock = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepSpare = false;
#elif defined(__has_feature)
constexpr bool kKeepSpare = !__has_feature(address_sanitizer);
#else
constexpr bool kKeepSpare = true;
#endif

struct SpareBlock {
  void* block = nullptr;
  ~SpareBlock();
};
thread_local SpareBlock spare;
// Set when the thread's spare has gone: strings destroyed after it (static
// ones, at exit) free their blocks directly.
thread_local bool spareGone = false;

SpareBlock::~SpareBlock() {
  std::free(block);
  block = nullptr;
  spareGone = true;
}

void* takeBlock(int64_t size) {
  if (kKeepSpare && size == kSmallBlock && !spareGone && spare.block != nullptr) {
    return std::exchange(spare.block, nullptr);
  }
  // malloc itself: operator new would only wrap it in its handler loop.
  void* block = std::malloc(static_cast<size_t>(size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void giveBackBlock(void* block, int64_t size) {
  if (kKeepSpare && size == kSmallBlock && !spareGone && spare.block == nullptr) {
    spare.block = block;
  } else {
    std::free(block);
  }
}

// The size of a block for n characters: half as much again plus a margin, rounded up to a multiple
// of 64. n = 24 gives 54 + 10 = 64, the small block; n = 25 gives 55 + 10 = 65 and so 128.
int64_t blockSizeFor(int64_t n) {
  int64_t size = ((n + 12) * 3) / 2 + 10;
  return (size + 63) / 64 * 64;
}

// A character argument as its byte, 0 when it is not a character.
unsigned char characterOf(int c) {
  if (c >= 1 && c <= 255) return static_cast<unsigned char>(c);
  // Bytes above 127 arrive negative where char is signed: -28 & 0xFF is 228.
  if (c >= -255 && c <= -1) return static_cast<unsigned char>(c & 0xFF);
  return 0;
}

std::array<bool, 256> membersOf(const QNTastrc& set) {
  std::array<bool, 256> members{};
  for (int i = 0; i < set.length(); ++i) members[static_cast<unsigned char>(set.text()[i])] = true;
  return members;
}

}  // namespace

// Makes a block with an empty text and one reference, which belongs to the caller. n does not
// count the NUL. For n = 100 the size is 168 + 10 = 178, rounded to 192, and the capacity 181.
QNTastr::Block* QNTastr::allocate(int64_t n) {
  int64_t size = blockSizeFor(std::max<int64_t>(n, 0));
  if (size > kMaxBlockSize) throw std::bad_alloc();
  auto* block = static_cast<Block*>(takeBlock(size));
  block->capacity = static_cast<int32_t>(size - kBlockOverhead);
  block->references = 1;
  reinterpret_cast<char*>(block + 1)[0] = 0;
  countAllocation(static_cast<int32_t>(size));
  return block;
}

void QNTastr::freeBlock(Block* block) {
  // Must undo the subtraction in allocate(), or the counters and the choice of the spare block go
  // wrong.
  const int32_t size = block->capacity + kBlockOverhead;
  countRelease(size);
  giveBackBlock(block, size);
}

// Takes over the caller's reference to a block that already holds n characters and adds the NUL.
// The old block is let go first, so nothing may still need to be read from it.
void QNTastr::adopt(Block* block, int n) {
  if (buffer_ != nullptr) release(buffer_);
  buffer_ = block;
  text_ = chars();
  length_ = n;
  chars()[n] = 0;
}

void QNTastr::becomeEmpty() {
  releaseBuffer();
  text_ = emptyText();
  length_ = 0;
}

QNTastr QNTastr::fromBytes(const char* p, int64_t n) {
  QNTastr result;
  if (n > 0) {
    Block* block = allocate(n);
    std::memcpy(reinterpret_cast<char*>(block + 1), p, static_cast<size_t>(n));
    result.adopt(block, static_cast<int>(n));
  }
  return result;
}

QNTastr::QNTastr(const char* s) : QNTastr(QNTastrc(s)) {}

// A new string holds no block yet: the copy goes straight into the fields.
QNTastr::QNTastr(const QNTastrc& s) {
  const int n = s.length();
  if (n > 0) {
    Block* const block = allocate(n);
    char* const own = charsOf(block);
    std::memcpy(own, s.text(), static_cast<size_t>(n));
    own[n] = 0;
    buffer_ = block;
    text_ = own;
    length_ = n;
  }
}

QNTastr::QNTastr(const QNTastr& s) : QNTastrc(s), buffer_(s.buffer_) {
  if (buffer_ != nullptr) ++buffer_->references;
}

QNTastr::QNTastr(QNTastr&& s) noexcept : QNTastrc(s), buffer_(s.buffer_) {
  s.buffer_ = nullptr;
  s.text_ = emptyText();
  s.length_ = 0;
}

QNTastr& QNTastr::operator=(const QNTastrc& s) {
  check(kAtViewAssign);
  if (s.length() == 0) {
    becomeEmpty();
  } else {
    assign(s.text(), s.length());
  }
  check(kAtViewAssign);
  return *this;
}

QNTastr& QNTastr::operator=(const char* s) { return *this = QNTastrc(s); }

QNTastr& QNTastr::operator=(const QNTastr& s) {
  share(s);
  return *this;
}

QNTastr& QNTastr::operator=(QNTastr&& s) noexcept {
  // Moving a string to itself would otherwise end in the emptying of s and lose the text.
  if (&s != this) {
    releaseBuffer();
    buffer_ = s.buffer_;
    text_ = s.text_;
    length_ = s.length_;
    s.buffer_ = nullptr;
    s.text_ = emptyText();
    s.length_ = 0;
  }
  return *this;
}

void QNTastr::share(const QNTastr& s) {
  check(kAtShare);
  if (buffer_ == s.buffer_) return;
  if (s.buffer_ != nullptr) ++s.buffer_->references;
  releaseBuffer();
  buffer_ = s.buffer_;
  text_ = s.text_;
  length_ = s.length_;
  check(kAtShare);
}

void QNTastr::assign(const char* data, int n) {
  if (n < 1) {
    becomeEmpty();
    return;
  }
  if (buffer_ != nullptr && buffer_->references < 2 && capacity() > n) {
    // data may be part of this text, as when assignSub takes a piece of its own string, so the
    // ranges can overlap.
    std::memmove(chars(), data, static_cast<size_t>(n));
    chars()[n] = 0;
    length_ = n;
  } else {
    // The new block is filled before the old one goes: data may lie in it.
    Block* block = allocate(n);
    std::memcpy(reinterpret_cast<char*>(block + 1), data, static_cast<size_t>(n));
    adopt(block, n);
  }
  check(kAtAssign);
}

void QNTastr::clear() {
  check(kAtClear);
  becomeEmpty();
}

bool QNTastr::assignFrom(const char* base, int offset, int maxLen) {
  check(kAtAssignFrom);
  if (base == nullptr || offset < 0 || maxLen < 1 || base[offset] == 0) {
    becomeEmpty();
    return false;
  }
  const char* start = base + offset;
  assign(start, static_cast<int>(strnlen(start, static_cast<size_t>(maxLen))));
  return true;
}

bool QNTastr::assignSub(const QNTastrc& s, int pos, int count) {
  check(kAtAssignSub);
  // A piece that runs past the end is refused, not shortened: pos 4 and count 3 in a text of 6
  // give 3 > 2, an empty string and false.
  if (s.length() == 0 || pos < 0 || pos >= s.length() || count <= 0 || count > s.length() - pos) {
    becomeEmpty();
    return false;
  }
  assign(s.text() + pos, count);
  return true;
}

// Makes this string the only holder of its block, with room for extra more characters and the NUL;
// a negative extra counts as 0. Without a block it does nothing, so callers treat the empty string
// themselves. The block may move: pointers from chars() must be fetched afterwards.
void QNTastr::makeWritable(int extra) {
  check(kAtMakeWritable);
  if (buffer_ == nullptr) return;
  int64_t more = std::max(extra, 0);
  if (buffer_->references < 2 && capacity() - length_ > more) return;
  Block* block = allocate(length_ + more);
  std::memcpy(reinterpret_cast<char*>(block + 1), text_, static_cast<size_t>(length_) + 1);
  adopt(block, length_);
  check(kAtMakeWritable);
}

void QNTastr::makeWritableKeeping(int extra, const char*& p) {
  if (!pointsInto(p)) {
    makeWritable(extra);
    return;
  }
  ptrdiff_t offset = p - text_;
  makeWritable(extra);
  p = text_ + offset;
}

// Gives room for size characters and the NUL, to be written directly by the caller, who then
// records the length with setLength(). An empty string has no block and yields null.
char* QNTastr::getBuffer(int size) {
  if (buffer_ == nullptr) return nullptr;
  int64_t extra = std::max<int64_t>(int64_t{size} - length_, 0);
  if (extra > kMaxBlockSize) throw std::bad_alloc();
  makeWritable(static_cast<int>(extra));
  return chars();
}

int QNTastr::setLength(int n) {
  if (buffer_ == nullptr || n < 0) return n;
  if (n == 0) {
    becomeEmpty();
    return 0;
  }
  // Another holder must not see its text cut short.
  if (buffer_->references > 1) makeWritable(0);
  length_ = std::min(n, capacity() - 1);
  chars()[length_] = 0;
  return length_;
}

// The position of the NUL counts as inside. std::less_equal orders pointers to unrelated memory
// too, which the built-in operator does not promise.
bool QNTastr::pointsInto(const char* p) const {
  return buffer_ != nullptr && p != nullptr && std::less_equal<>()(chars(), p) &&
         std::less_equal<>()(p, chars() + length_);
}

// Returns 0 for a sound string, else a negative code for the first rule found broken. Only two
// states are sound: no block with an empty text, or a block with 1 to capacity - 1 characters, a
// reference and a closing NUL.
int QNTastr::validate() const {
  if (text_ == nullptr) return -1;
  if (buffer_ == nullptr) {
    if (length_ != 0) return -2;
    return text_[0] != 0 ? -3 : 0;
  }
  if (length_ < 1) return -4;
  if (text_ != chars()) return -5;
  if (length_ >= capacity()) return -6;
  if (chars()[0] == 0) return -7;
  if (buffer_->references < 1) return -8;
  return text_[length_] != 0 ? -9 : 0;
}

void QNTastr::reportBroken(int line) const {
  const int code = validate();
  if (code == 0) return;
  std::fprintf(stderr, "QNTastr::check() error %d in line %d\r\n", code, line);
  // The exception is a plain int, so a handler for std::exception does not catch it.
  throw code;
}

// The array belongs to the calling thread and is overwritten by its next call. The counters are
// read one by one, so they may stem from slightly different moments.
const int32_t* QNTastr::stringStatistics() {
  thread_local std::array<int32_t, kStatistics> snapshot;
  for (int i = 0; i < kStatistics; ++i) snapshot[i] = statistics[i].load(std::memory_order_relaxed);
  return snapshot.data();
}

void QNTastr::appendCharSlow(int c) {
  unsigned char b = characterOf(c);
  if (b == 0) return;
  if (buffer_ != nullptr && buffer_->references == 1 && holdsInvariants()) [[likely]] {
    // Only room was missing: the characters move to a block of the grown size.
    const char character = static_cast<char>(b);
    appendToPrivate(&character, 1);
    check(kAtAppendChar);
    return;
  }
  if (buffer_ == nullptr) {
    // Length 0 with a block is not a valid state; it lasts only until the character is stored
    // below.
    adopt(allocate(1), 0);
  } else if (buffer_->references > 1 || capacity() - length_ <= 1) {
    makeWritable(1);
  }
  chars()[length_] = static_cast<char>(b);
  chars()[++length_] = 0;
  check(kAtAppendChar);
}

void QNTastr::insertChar(int pos, int c) {
  if (characterOf(c) == 0 || pos < 0 || pos > length_) return;
  if (length_ == 0 || pos == length_) {
    appendChar(c);
    return;
  }
  insertFill(pos, c, 1);
  check(kAtInsertChar);
}

void QNTastr::appendRepeated(int c, int n) {
  unsigned char b = characterOf(c);
  if (b == 0 || n < 1) return;
  if (buffer_ == nullptr) {
    adopt(allocate(n), 0);
  } else {
    makeWritable(n);
  }
  std::memset(chars() + length_, b, static_cast<size_t>(n));
  length_ += n;
  chars()[length_] = 0;
  check(kAtAppendRepeated);
}

void QNTastr::insertRepeated(int pos, int c, int n) {
  if (characterOf(c) == 0 || n < 1 || pos < 0 || pos > length_) return;
  if (length_ == 0 || pos == length_) {
    appendRepeated(c, n);
    return;
  }
  insertFill(pos, c, n);
  check(kAtInsertRepeated);
}

// Opens a gap of n at pos and fills it; callers have checked the arguments. In "abcd" with pos 1
// and n 2, the 4 bytes from b to the NUL move from 1 to 3, and places 1 and 2 are filled.
void QNTastr::insertFill(int pos, int c, int n) {
  makeWritable(n);
  char* p = chars();
  std::memmove(p + pos + n, p + pos, static_cast<size_t>(length_ - pos) + 1);
  std::memset(p + pos, characterOf(c), static_cast<size_t>(n));
  length_ += n;
}

// Needs a sole holder: the old block is freed outright, without looking at its count.
void QNTastr::appendToPrivate(const char* p, int more) {
  const int n = length_;
  // Equal is too little because of the NUL: 50 characters in a capacity of 53 cannot take 3 more,
  // so a block for 53 is made, with capacity 117.
  if (capacity() - n <= more) {
    Block* const old = buffer_;
    Block* const block = allocate(int64_t{n} + more);
    char* const own = charsOf(block);
    std::memcpy(own, text_, static_cast<size_t>(n));
    std::memcpy(own + n, p, static_cast<size_t>(more));
    buffer_ = block;
    text_ = own;
    // Last, since p may point into the old block.
    freeBlock(old);
  } else {
    std::memmove(chars() + n, p, static_cast<size_t>(more));
  }
  length_ = n + more;
  chars()[length_] = 0;
}

void QNTastr::appendSlow(const char* p, int more) {
  if (more <= 0) return;
  if (length_ == 0) {
    // The copy that assigning the view would make.
    check(kAtViewAssign);
    assign(p, more);
    check(kAtViewAssign);
    return;
  }
  if (buffer_->references == 1 && holdsInvariants()) [[likely]] {
    appendToPrivate(p, more);
    check(kAtAppend);
    return;
  }
  // p may point into this string: it is found again after the block moves.
  if (buffer_->references > 1 || capacity() - length_ <= more) makeWritableKeeping(more, p);
  std::memmove(chars() + length_, p, static_cast<size_t>(more));
  length_ += more;
  chars()[length_] = 0;
  check(kAtAppend);
}

void QNTastr::appendText(const char* p, int maxLen) {
  if (p == nullptr || maxLen < 1 || p[0] == 0) return;
  const int n = static_cast<int>(strnlen(p, static_cast<size_t>(maxLen)));
  if (buffer_ == nullptr) {
    adopt(allocate(n), 0);
  } else if (buffer_->references > 1 || capacity() - length_ <= n) {
    makeWritableKeeping(n, p);
  }
  std::memmove(chars() + length_, p, static_cast<size_t>(n));
  length_ += n;
  chars()[length_] = 0;
  check(kAtAppendText);
}

// Replaces count characters at pos by with; a negative count inserts, one past the end is cut. In
// "abcdef", pos 2, count 3 and "XY" give d = -1: f and the NUL move from 5 to 4, and the result is
// "abXYf".
void QNTastr::replaceRange(int pos, int count, const QNTastrc& with) {
  if (pos < 0 || pos > length_) return;
  if (length_ == 0) {
    *this = with;
    return;
  }
  if (pos == length_) {
    append(with);
    return;
  }
  if (pointsInto(with.text())) {
    // The block may move or be overwritten while the text is rebuilt.
    const QNTastr copy(with);
    // copy was made from a view and so has its own block; the second call finds no overlap.
    replaceRange(pos, count, copy);
    return;
  }
  const int n = count < 0 ? 0 : std::min(count, length_ - pos);
  // Assignment leaves no block when with is empty. Past this point at least one old character
  // stays, so length_ cannot become 0.
  if (n == length_) {
    *this = with;
    return;
  }
  const int d = with.length() - n;
  makeWritable(d);
  char* p = chars();
  if (d != 0)
    std::memmove(p + pos + n + d, p + pos + n, static_cast<size_t>(length_ - pos - n) + 1);
  std::memcpy(p + pos, with.text(), static_cast<size_t>(with.length()));
  length_ += d;
  check(kAtReplaceRange);
}

bool QNTastr::replaceFirst(const QNTastrc& what, const QNTastrc& with, bool caseSensitive,
                           int from) {
  if (pointsInto(with.text())) {
    const QNTastr copy(with);
    return replaceFirst(what, copy, caseSensitive, from);
  }
  const int at = find(what, caseSensitive, from);
  if (at < 0) return false;
  // what may lie in this string, so its length is read before the block changes.
  const int removed = what.length();
  if (removed == length_ && with.length() == 0) {
    becomeEmpty();
    return true;
  }
  const int d = with.length() - removed;
  makeWritable(d);
  char* p = chars();
  if (d != 0)
    std::memmove(p + at + removed + d, p + at + removed,
                 static_cast<size_t>(length_ - at - removed) + 1);
  std::memcpy(p + at, with.text(), static_cast<size_t>(with.length()));
  length_ += d;
  check(kAtReplaceFirst);
  return true;
}

// The search goes on behind each inserted text, so replacing "a" by "aa" in "aaa" ends with six
// characters instead of running on.
void QNTastr::replaceAll(const QNTastrc& what, const QNTastrc& with) {
  if (length_ == 0 || what.length() == 0 || what.length() > length_) return;
  if (pointsInto(what.text()) || pointsInto(with.text())) {
    const QNTastr whatCopy(what);
    const QNTastr withCopy(with);
    replaceAll(whatCopy, withCopy);
    return;
  }
  for (int pos = 0;;) {
    const int at = find(what, true, pos);
    if (at < 0) break;
    makeWritable(0);
    replaceRange(at, what.length(), with);
    pos = at + with.length();
    if (pos + what.length() > length_) break;
  }
  check(kAtReplaceAll);
}

void QNTastr::replaceChars(const QNTastrc& set, int c) {
  if (length_ == 0 || set.length() == 0 || c < 1 || c > 255) return;
  // Taken before any character changes: set may be a view into this string.
  const std::array<bool, 256> members = membersOf(set);
  makeWritable(0);
  char* p = chars();
  for (int i = 0; i < length_; ++i) {
    if (members[static_cast<unsigned char>(p[i])]) p[i] = static_cast<char>(c);
  }
  check(kAtReplaceChars);
}

void QNTastr::erase(int pos, int count) {
  if (length_ == 0 || count <= 0 || pos < 0 || pos >= length_) return;
  count = std::min(count, length_ - pos);
  if (pos == 0 && count == length_) {
    QNTastr::clear();
    return;
  }
  makeWritable(0);
  char* p = chars();
  std::memmove(p + pos, p + pos + count, static_cast<size_t>(length_ - pos - count) + 1);
  length_ -= count;
  check(kAtErase);
}

// to is exclusive: 1 and 3 in "abcd" leave "ad". A range past the end is refused, not cut.
void QNTastr::eraseRange(int from, int to) {
  if (length_ == 0 || from < 0 || from >= to || to > length_) return;
  check(kAtEraseRange);
  erase(from, to - from);
}

// Removes the last character if it is c, or whatever it is when c is 0. The comparison is signed:
// the byte 228 matches c = -28.
bool QNTastr::chop(int c) {
  if (length_ == 0 || c > 126) return false;
  if (c != 0 && static_cast<signed char>(text_[length_ - 1]) != c) return false;
  if (length_ == 1) {
    QNTastr::clear();
    return true;
  }
  makeWritable(0);
  chars()[--length_] = 0;
  check(kAtChop);
  return true;
}

void QNTastr::setChar(int pos, int c) {
  unsigned char b = characterOf(c);
  if (b == 0 || pos < 0 || pos >= length_) return;
  makeWritable(0);
  chars()[pos] = static_cast<char>(b);
  check(kAtSetChar);
}

void QNTastr::reverse() {
  if (length_ < 2) return;
  makeWritable(0);
  std::reverse(chars(), chars() + length_);
  check(kAtReverse);
}

// Overwrites the text before letting it go, since a freed block may be handed to another string
// with its bytes intact. A shared block is left alone with false, because other holders still read
// it.
bool QNTastr::wipe() {
  if (buffer_ == nullptr) return true;
  if (buffer_->references > 1) return false;
  char* p = chars();
  std::memset(p, 'x', static_cast<size_t>(capacity()));
  // clear() begins with a check, and validate() wants a NUL at length_.
  p[length_] = 0;
  // Keeps the overwrite from being dropped as a store to memory about to be freed.
  __asm__ __volatile__("" : : "r"(p) : "memory");
  QNTastr::clear();
  return true;
}

const QNTastrc& QNTastr::pathSeparator() {
  static const QNTastrc separator("/");
  return separator;
}

const QNTastrc& QNTastr::foreignSeparator() {
  static const QNTastrc separator("\\");
  return separator;
}

// A text that ends in either separator stays as it is; an empty one becomes the separator itself.
void QNTastr::addSlash() {
  const QNTastrc& path = pathSeparator();
  if (length_ == 0) {
    *this = path;
  } else if (path.length() > 0) {
    char last = text_[length_ - 1];
    if (last != path.text()[0] && last != foreignSeparator().text()[0]) append(path);
  }
  check(kAtSlash);
}

// Takes away one separator at most; "/" alone becomes the empty string.
void QNTastr::removeSlash() {
  if (length_ == 0) return;
  char last = text_[length_ - 1];
  if (last == pathSeparator().text()[0] || last == foreignSeparator().text()[0]) chop(0);
  check(kAtSlash);
}

void QNTastr::toSlashes() {
  const QNTastrc& foreign = foreignSeparator();
  const int slash = static_cast<unsigned char>(pathSeparator().text()[0]);
  if (length_ == 0 || foreign.length() == 0 || slash < 1 || slash > 127) return;
  replaceChars(foreign, slash);
}
