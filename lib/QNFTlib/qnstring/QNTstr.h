// The string class of the older processes (shell, call engine, log collector): a byte
// string in a shared, reference-counted text block with copy on write, and a large set
// of editing, search and conversion operations. The newer processes use QNTastr; the
// two are not interchangeable and do not convert into each other implicitly.
//
// A string is one pointer to a block {length, capacity, references, characters}; a
// null pointer is the null string. Most operations that leave no characters give the
// null string; filter can leave an empty block, which is not equal to the null string.
// Block sizes follow a fixed rule (see blockSize): a string that shrinks by more than
// 51 characters below its capacity, or grows past it, moves to a new block.
//
// Indices are 0-based; a negative index counts from the end. An index that is still
// out of range makes an editing operation do nothing and a query return null, 0 or -1.
// Flag cs: true compares case-sensitively. Not thread-safe: reference counts are plain
// integers, so a string and its copies belong to one thread. A block that cannot be
// allocated ends the process with the library's fatal error report.
#pragma once

#include <cstdint>

class QNTprint;

class QNTstr {
 public:
  QNTstr() = default;
  QNTstr(const QNTstr& other);
  QNTstr(QNTstr&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  // At most n characters (n < 0: up to the NUL), and never past a NUL. A null or empty
  // text, or n = 0, gives the null string.
  QNTstr(const char* text, int n = -1);  // NOLINT: texts convert implicitly
  // count copies of c; the null string for c = NUL or count < 1.
  QNTstr(char c, int count);
  // The decimal text of the number.
  explicit QNTstr(long long value);
  ~QNTstr() { release(); }

  // Assigning a string that shares the same block changes nothing.
  QNTstr& operator=(const QNTstr& other);
  QNTstr& operator=(QNTstr&& other) noexcept;
  QNTstr& operator=(const char* text);
  // As the constructor; the string's own cstr() pointer changes nothing, whatever n.
  void assign(const char* text, int n = -1);
  // Shares other's block, then detaches: this string owns a private copy.
  void assignPrivate(const QNTstr& other);
  void clear() { release(); }
  // Makes the block private; the length (0 for the null string).
  int detach();

  int length() const { return block_ != nullptr ? static_cast<int>(block_->length) : 0; }
  bool isEmpty() const { return length() == 0; }
  bool isNotEmpty() const { return length() != 0; }
  bool isNull() const { return block_ == nullptr; }
  // capacity + 12 and the number of strings that share the block; 0 for the null string.
  int blockSize() const;
  int refCount() const { return block_ != nullptr ? static_cast<int>(block_->references) : 0; }

  // The text with a NUL written behind it; a static empty text for the null string.
  const char* cstr() const;
  // The text and a NUL into buf; a null buf is first allocated with new[] (length + 1
  // bytes), which the caller deletes. Returns the buffer.
  char* toBuffer(char* buf) const;
  // Exactly n bytes: the first n characters (no NUL) or the text padded with NULs.
  char* toBuffer(char* buf, int n) const;
  // Drops the text; for n >= 2 and fill >= 1 a private text of n fill characters
  // (NUL-terminated) and a writable pointer to it, else the null string and null.
  char* makeBuffer(int n, int fill);
  // Zeroes the whole capacity, length unchanged; false when the block is shared.
  bool wipe();

  // 0 outside the text.
  int charAt(int i) const;
  int firstChar() const { return charAt(0); }
  int lastChar() const { return length() > 0 ? charAt(length() - 1) : 0; }
  // The characters taken as signed bytes, summed.
  int charSum() const;

  // Equal when both share one block (both null included); a null string never equals a
  // non-null one, also an empty one.
  friend bool operator==(const QNTstr& a, const QNTstr& b);
  friend bool operator!=(const QNTstr& a, const QNTstr& b) { return !(a == b); }
  bool equals(const QNTstr& other, bool cs = true) const;
  // strcmp and its kin (strncmp over n characters when n >= 1); -1 / 1 when only this /
  // only other is null.
  int compare(const QNTstr& other, bool cs = true, int n = 0) const;
  // 0 when either text begins (ends) with the other, or either is null.
  int comparePrefix(const QNTstr& other, bool cs = true) const;
  int compareSuffix(const QNTstr& other, bool cs = true) const;
  // 0 when this text begins (ends) with other; -1 when this is null or shorter.
  int compareStart(const QNTstr& other, bool cs = true) const;
  int compareEnd(const QNTstr& other, bool cs = true) const;

  // Index or -1. A backward search goes from `from` towards index 0.
  int find(const QNTstr& what, int from = 0, bool backwards = false) const;
  int findNoCase(const QNTstr& what, int from = 0, bool backwards = false) const;
  // -1 unless c is 1..127.
  int findChar(int c, int from = 0, bool backwards = false) const;
  int findAnyOf(const QNTstr& set, int from = 0, bool backwards = false) const;
  int findNotOf(const QNTstr& set, int from = 0, bool backwards = false) const;

  QNTstr tail(int from) const;
  // Characters a..b inclusive.
  QNTstr sub(int a, int b) const;
  // The first n characters, or for n < 0 the last -n.
  QNTstr left(int n) const;
  QNTstr afterLast(char c) const;
  QNTstr beforeFirst(char c) const;
  // sub(from, to), erased from this string.
  QNTstr extract(int from, int to);
  QNTstr token(const QNTstr& separators, bool remove);
  QNTstr nextWord(bool remove);
  QNTstr splitAt(const QNTstr& set, bool remove);

  QNTstr& operator+=(const QNTstr& other);
  // A NUL adds nothing.
  QNTstr& operator+=(char c);
  // Appends any byte, NUL included.
  void appendChar(char c);
  void appendChars(char c, int n);
  void insert(int at, const QNTstr& s);
  void insertChars(int at, char c, int n);
  void erase(int from, int to);
  // Removes the last character when it is c (any when c is NUL): 1 when text remains.
  int chop(char c);
  void replace(int from, int to, const QNTstr& s);
  void setCharAt(int i, int c);
  // Removes the run of set characters at pos, towards the end or towards index 0; the
  // number removed.
  int trimRun(int pos, const QNTstr& set, bool backwards);
  // The set characters at the end, then those at the start.
  void trim(const QNTstr& set);
  // The run of set characters at the start; nothing for a null string or set.
  void trimLeading(const QNTstr& set);
  // Removes the last character: 1 when text remains, else 0.
  int chopLast();
  // Removes the last character when c is NUL or equals it: 1 when one was removed.
  int chopIf(char c);
  // Acts on the characters in set (inSet) or not in it: a NUL replacement removes them,
  // another overwrites them. The number acted on.
  int filter(const QNTstr& set, char replacement, bool inSet);
  int replaceAnyOf(const QNTstr& set, char replacement) { return filter(set, replacement, true); }
  int replaceNoneOf(const QNTstr& set, char replacement) { return filter(set, replacement, false); }
  void setTrailingSlash(bool on);
  void reverse();
  void toUpper();
  void toLower();
  // A copy of exactly |width| characters: padded with fill, or cut with a marker whose
  // first character may give the cut position (0-9 kept characters, 'R' the end).
  QNTstr fit(int width, char fill, const char* marker) const;
  // Thousands separators and a decimal point in a string of digits; the new length.
  int groupDigits(char separator, int decimals, char point);

  // The seven umlaut letters between ISO 8859-1 and code page 437, or to two letters.
  void latin1ToDos();
  void dosToLatin1();
  void umlautsToAscii();
  void utf8UmlautsToAscii();
  void utf8ToLatin1();
  // %XX escapes (either case) and '+' as a blank. A '%' without two hexadecimal
  // digits, or one that would decode to NUL, stays as it is.
  void urlDecode();
  // The escapes without the '+' rule, then "&amp;" in any case becomes '&'.
  void urlDecodeAmp();
  // Appends the decimal length of s, '.', s.
  void appendCounted(const QNTstr& s);
  // Takes one counted item from the front: 0, -1 null string, -2 bad count, -3 no '.'.
  int takeCounted(QNTstr& out);
  // 0 and the value; -7299 empty, -7298 lone sign, -7297 bad radix, or the 1-based
  // position (behind sign and prefix) of the first bad digit or of the digit at which
  // the value no longer fits 64 bits. Nothing is stored on failure.
  [[nodiscard]] int toInt64(long long* out, int radix) const;
  // toInt64, storing the low 32 bits on success.
  int toInt32(int* out, int radix) const;
  int toInt32(unsigned int* out, int radix) const;
  int toInt32(long* out, int radix) const;

 private:
  struct Block {
    uint32_t length;
    uint32_t capacity;
    uint32_t references;
    char* text() { return reinterpret_cast<char*>(this + 1); }
  };
  static_assert(sizeof(Block) == 12, "the block header is three 32-bit fields");

  static int blockSizeFor(int length);
  static Block* allocate(int length);
  // A new block of the given size with length characters copied from text.
  static Block* allocateCopy(const char* text, int length, int size);
  void release();
  void adopt(Block* block);
  char* text() const { return block_->text(); }
  // Reshapes the text to keep [0, at), drop removeCount characters at at and open room
  // for insertCount characters there; the block is made private and the reuse rule
  // applied. Returns the room, or null when the result is the null string (an empty
  // block when keepEmpty).
  char* reshape(int at, int removeCount, int insertCount, bool keepEmpty = false);
  // Index rules: i counted from the end when negative; -1 when outside 0..limit-1.
  int index(int i) const { return normalise(i, length()); }
  static int normalise(int i, int limit);
  void appendRaw(const char* data, int n);
  void insertRaw(int at, const char* data, int n);
  int findText(const QNTstr& what, int from, bool backwards, bool cs) const;
  int findInSet(const QNTstr& set, int from, bool backwards, bool inSet) const;
  void urlDecodeEscapes(bool plusAsBlank);
  // The NUL-terminated text from i of at most n characters.
  QNTstr piece(int i, int n) const;
  static QNTstr raw(const char* data, int n);

  Block* block_ = nullptr;
};

QNTstr operator+(const QNTstr& a, const QNTstr& b);
// A NUL character appends nothing.
QNTstr operator+(const QNTstr& a, char c);
QNTstr operator+(const char* a, const QNTstr& b);

// The text through the printer's NUL-terminated text output (width and fill apply).
QNTprint& operator<<(QNTprint& p, const QNTstr& s);
