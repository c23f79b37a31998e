// The owning string of the library: Windows-1252 characters in a
// reference-counted heap block that copies share until the first change (copy
// on write). Every change ends with a check of the string's invariants; a
// broken one is reported and thrown as an int (QNTstringCodes.h). The empty
// string never holds a block, a non-empty one always does. Not thread-safe:
// hand a string to another thread as a private copy (assigned from its view).
// The string that is also a printer is QNTastrs (print module).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QNFTlib/strings/QNTastrc.h"

class QNTastr : public QNTastrc {
 public:
  QNTastr() = default;
  QNTastr(const char* s);      // NOLINT: texts convert implicitly
  QNTastr(const QNTastrc& s);  // NOLINT: copies the characters
  // Shares s's block; no characters are copied.
  QNTastr(const QNTastr& s);
  // Takes s's block; s is left empty.
  QNTastr(QNTastr&& s) noexcept;
  ~QNTastr() override { releaseBuffer(); }

  // Copies the characters of s (a QNTastr passed as a view is copied, not
  // shared); an empty s clears the string.
  QNTastr& operator=(const QNTastrc& s) override;
  QNTastr& operator=(const char* s);
  // Shares s's block (see share).
  QNTastr& operator=(const QNTastr& s);
  QNTastr& operator=(QNTastr&& s) noexcept;

  void share(const QNTastr& s);
  // n >= 1 characters from data, which may lie inside this string.
  void assign(const char* data, int n);
  void clear() override;
  // Drops this string's reference to its block and forgets the block; text
  // and length are left for the caller to reset.
  void releaseBuffer() {
    if (buffer_ == nullptr) return;
    release(buffer_);
    buffer_ = nullptr;
  }
  // The characters from base + offset, up to maxLen of them or up to the NUL;
  // false (and the empty string) when there are none.
  bool assignFrom(const char* base, int offset, int maxLen);
  // count characters of s from pos; false (and the empty string) when the
  // range does not lie inside s.
  bool assignSub(const QNTastrc& s, int pos, int count);

  // Storage access. makeWritable makes the block private with room for extra
  // more characters.
  void makeWritable(int extra);
  // Raw writing: getBuffer gives the private block's characters with room for
  // size characters and a NUL (null for the empty string); after writing,
  // setLength(n) sets the length and writes the NUL at the returned length.
  // setLength(0) releases the block, leaving the empty string: the buffer from
  // getBuffer is then gone.
  char* getBuffer(int size);
  int setLength(int n);
  // Whether p lies between the block's first character and its NUL.
  bool pointsInto(const char* p) const;
  // The code of the first broken invariant, 0 when all hold.
  int validate() const;
  // validate; a broken invariant is reported with line and thrown as an int.
  // Runs after every change, so the test of a sound string is inline and
  // branch-free; finding out which invariant broke is left to the cold path.
  void check(int line) const {
    if (!holdsInvariants()) [[unlikely]]
      reportBroken(line);
  }
  // allocations, bytesInUse, peakBytes, buffersInUse, peakBuffers: a
  // snapshot of the process-wide counters, valid until this thread's next call.
  static const int32_t* stringStatistics();

  // Appending and inserting. A character is taken as an unsigned byte 1..255:
  // -255..-1 as the byte of the same bits; 0 and anything else do nothing.
  // The common case (a sound private block with room) is inline and needs no
  // check afterwards; the rest, a broken string included, goes through the
  // slow path, whose check reports it.
  void appendChar(int c) {
    const int n = length_;
    const int64_t grown = int64_t{n} + 1;
    if (!isCharacter(c) || !soundWithRoom(n, grown)) [[unlikely]] {
      appendCharSlow(c);
      return;
    }
    storeWithNul(charsOf(buffer_) + n, c);
    length_ = static_cast<int>(grown);
  }
  void insertChar(int pos, int c);
  void appendRepeated(int c, int n);
  void insertRepeated(int pos, int c, int n);
  // Inline while a private, non-empty block has room; s may be a view into
  // this string, which is safe here because the block stays where it is.
  void append(const QNTastrc& s) { appendBytes(s.text(), s.length()); }
  QNTastr& operator+=(const QNTastrc& s) {
    appendBytes(s.text(), s.length());
    return *this;
  }
  // The same as appending the view of p, without building one.
  QNTastr& operator+=(const char* p) {
    appendBytes(p, p != nullptr ? static_cast<int>(__builtin_strlen(p)) : 0);
    return *this;
  }
  // The characters of p up to maxLen of them or up to its NUL.
  void appendText(const char* p, int maxLen);

  // Replacing and removing.
  void replaceRange(int pos, int count, const QNTastrc& with);
  bool replaceFirst(const QNTastrc& what, const QNTastrc& with, bool caseSensitive = true,
                    int from = 0);
  void replaceAll(const QNTastrc& what, const QNTastrc& with);
  // Every character that occurs in set becomes c (1..255 only).
  void replaceChars(const QNTastrc& set, int c);
  void erase(int pos, int count);
  // Removes [from, to).
  void eraseRange(int from, int to);
  // Removes the last character: any one for c = 0, else only when it equals
  // c (ASCII only). True when a character was removed.
  bool chop(int c);
  void setChar(int pos, int c);
  void reverse();
  // Overwrites the whole block before freeing it, so the text does not linger
  // in freed memory; false (and nothing changes) for a shared block.
  bool wipe();

  // Path separators.
  static const QNTastrc& pathSeparator();     // "/"
  static const QNTastrc& foreignSeparator();  // a backslash
  void addSlash();
  void removeSlash();
  void toSlashes();

  // Case changes in place by the character table.
  void toUpper();
  void toLower();

  // Numbers. The decimal text of value; with point and decimals >= 1 a
  // fixed-point number, with group a separator before every third digit,
  // width > 0 right-aligned and width < 0 left-aligned in spaces.
  static QNTastr fromInt64(int64_t value, char point = 0, int decimals = 2, char group = 0,
                           int width = 0);
  // The digits of value in radix 2..16 (0-9, A-F), zero-padded to minDigits
  // characters including the sign; empty for another radix.
  static QNTastr fromInt64Radix(int64_t value, int radix, int minDigits = 0);

  // Substrings and path parts; the source is measured up to its first NUL.
  static QNTastr mid(const QNTastrc& s, int from);
  static QNTastr left(const QNTastrc& s, int n);
  static QNTastr midRange(const QNTastrc& s, int from, int to);
  static QNTastr midCount(const QNTastrc& s, int from, int count);
  static QNTastr upToFirstOf(const QNTastrc& s, const QNTastrc& set, int from = 0);
  // The next token of source: leading separators skipped, the token up to the next
  // separator (or a NUL) or the end. With remove, source keeps only its text from that
  // separator on, or is cleared when the token reached its end. A source of separators
  // only is cleared whatever remove says; an empty separator set gives the whole
  // source, unchanged.
  static QNTastr nextToken(QNTastr& source, const QNTastrc& separators, bool remove);
  static QNTastr trimmed(const QNTastrc& s, const QNTastrc& chars);
  // Removes blanks and tabs at both ends.
  void trim() { *this = trimmed(*this, " \t"); }
  static QNTastr dirOf(const QNTastrc& path);
  static QNTastr dirWithSlash(const QNTastrc& path);
  static QNTastr fileNameOf(const QNTastrc& path, bool withExtension = true);
  static QNTastr extensionOf(const QNTastrc& path);

  // Text conversions.
  static QNTastr ansiToUtf8(const QNTastrc& s);
  static QNTastr umlautsToAscii(const QNTastrc& s);
  // Plain ASCII for a one-line display: TAB becomes a space, LF becomes
  // lineBreak, other control characters and bytes of 128 and above go.
  static QNTastr fromTextBreaks(const QNTastrc& text, const QNTastrc& lineBreak);

 private:
  // The block header; the characters follow it. Its size is capacity + 11.
  struct Block {
    int32_t capacity;
    int32_t references;
  };
  static_assert(sizeof(Block) == 8 && offsetof(Block, references) == 4);
  // Where the byte at the lower address lies in a 16-bit word.
  static constexpr int kFirstByteShift = std::endian::native == std::endian::little ? 0 : 8;

  // The number each check passes, naming the operation in a report.
  enum CheckPoint : int {
    kAtAssign = 1,
    kAtViewAssign,
    kAtShare,
    kAtClear,
    kAtAssignFrom,
    kAtAssignSub,
    kAtMakeWritable,
    kAtAppendChar,
    kAtInsertChar,
    kAtAppendRepeated,
    kAtInsertRepeated,
    kAtAppend,
    kAtAppendText,
    kAtReplaceRange,
    kAtReplaceFirst,
    kAtReplaceAll,
    kAtReplaceChars,
    kAtErase,
    kAtEraseRange,
    kAtChop,
    kAtSetChar,
    kAtReverse,
    kAtSlash,
  };

  // validate() == 0, with the fields compared together rather than one
  // branch each; memory is only read where validate would read it.
  bool holdsInvariants() const {
    if (buffer_ == nullptr) return (text_ != nullptr) & (length_ == 0) && text_[0] == 0;
    const char* own = chars();
    return (text_ == own) & (length_ >= 1) & (length_ < buffer_->capacity) &
               (buffer_->references >= 1) &&
           (own[0] != 0) & (own[length_] == 0);
  }
  // Whether the inline appends may grow the string to grown characters in its
  // block: the invariants that an append could rely on or carry forward hold
  // (references == 1 covers both "private" and "at least one"), so the append,
  // which writes behind the first character and below the capacity, leaves them
  // holding. A broken string takes the slow path, which changes it and then fails
  // its check as every other change does. The text lying right behind the block's
  // header also tells that there is a block (no text lies where a null block's
  // characters would be), which saves the appends a test of their own.
  bool soundWithRoom(int n, int64_t grown) const {
    const Block* const block = buffer_;
    const char* const text = text_;
    return reinterpret_cast<uintptr_t>(text) ==
               reinterpret_cast<uintptr_t>(block) + sizeof(Block) &&
           n >= 1 && grown < block->capacity && block->references == 1 && text[0] != 0;
  }
  // Writes the character argument c and a NUL behind it at at, as one 16-bit store.
  // A store of that type cannot alias the string's fields, as a char store could, so
  // a loop of appends keeps them in registers instead of reading them again after
  // every character.
  static void storeWithNul(char* at, int c) {
    struct [[gnu::packed]] UnalignedPair {
      uint16_t bytes;
    };
    reinterpret_cast<UnalignedPair*>(at)->bytes =
        static_cast<uint16_t>((c & 0xFF) << kFirstByteShift);
  }
  // validate, then the report and the throw of its code.
  [[gnu::cold, gnu::noinline]] void reportBroken(int line) const;
  // A character argument: 1..255, or -255..-1 for the byte of the same bits.
  static bool isCharacter(int c) { return (static_cast<unsigned>(c) + 255u <= 510u) & (c != 0); }

  // more characters from p (which may lie in this string), appended in place when
  // the block allows, else through appendSlow.
  void appendBytes(const char* p, int more) {
    const int n = length_;
    const int64_t grown = int64_t{n} + more;
    if (more <= 0 || !soundWithRoom(n, grown)) [[unlikely]] {
      appendSlow(p, more);
      return;
    }
    char* own = charsOf(buffer_);
    std::memmove(own + n, p, static_cast<size_t>(more));
    own[grown] = 0;
    length_ = static_cast<int>(grown);
  }
  void appendCharSlow(int c);
  void appendSlow(const char* p, int more);
  // more >= 1 characters from p appended to a sound private block. A block that is too
  // small is replaced by one of the grown size, the appended characters copied straight
  // from p, which may lie in the old block: that block is freed only afterwards.
  void appendToPrivate(const char* p, int more);
  static Block* allocate(int64_t n);
  // Drops one reference; the last one frees the block.
  static void release(Block* block) {
    if (--block->references <= 0) freeBlock(block);
  }
  static void freeBlock(Block* block);
  static QNTastr fromBytes(const char* p, int64_t n);
  static QNTastr plainDecimal(int64_t value);
  // Kept apart so that the plain case does not pay for its stack frame.
  [[gnu::noinline]] static QNTastr formattedDecimal(int64_t value, char point, int decimals,
                                                    char group, int width);
  static char* charsOf(const Block* block) {
    return reinterpret_cast<char*>(const_cast<Block*>(block) + 1);
  }
  char* chars() const { return charsOf(buffer_); }
  int32_t capacity() const { return buffer_->capacity; }
  void adopt(Block* block, int n);
  void makeWritableKeeping(int extra, const char*& p);
  void insertFill(int pos, int c, int n);
  void switchCase(int fromClass);
  void becomeEmpty();

  Block* buffer_ = nullptr;
};

// A record of two strings; second is destroyed first.
struct QNTastrPair {
  QNTastr first;
  QNTastr second;
};
