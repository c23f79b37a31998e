// Walks over a text and hands out separator-delimited tokens as strings, lines or
// numbers, to split lines of text into words and numbers. Once a read has failed,
// every further read fails too and failedToken() tells which token was wrong. The
// text must outlive the tokenizer. Not a parser of quoted escapes or nested syntax.
#pragma once

#include <cstdint>
#include <string>

#include "QNFTlib/strings/QNTastr.h"

class QNTtokenizer {
 public:
  // A null or empty separators gives " ".
  explicit QNTtokenizer(const QNTastrc& text, const char* separators = " ");
  // Continues at other's position with its own separators.
  QNTtokenizer(const QNTtokenizer& other, const char* separators);

  void restartAt(const QNTtokenizer& other);
  void restart(const QNTastrc& text);
  void setSeparators(const char* separators);
  bool isSeparator(int c) const;
  // Moves over separators; the start of the next token, or null at the end.
  const char* skipSeparators();

  // The next token; when quote is not 0 and the token starts with it, the text up to
  // the closing quote (which must be there).
  bool nextString(QNTastr& out, int quote = 0);
  // The text up to the next LF, without one CR before it; not subject to failures.
  QNTastr nextLine();
  // Numbers: the first two must be followed by NUL, space or TAB, the others by NUL
  // or a separator.
  bool nextDouble(double* out);
  bool nextInt64(int64_t* out, int radix);
  bool nextUint32(uint32_t* out, int radix);
  bool nextInt32(int32_t* out, int radix);
  bool nextInt32(long* out, int radix);
  bool nextInt64InRange(int64_t* out, int radix, int64_t min, int64_t max);

  // Reads one integer: 0 read, -1 null argument, -2 overflow, -3 no digits. A radix
  // of 2 to 16 is used as it is; any other is chosen by the text ($ or 0x: 16, a 0
  // before a digit: 8, else 10). *end is where reading stopped.
  static int parseInt64(const char* text, int64_t* out, const char** end, int radix);

  const char* position() const { return position_; }
  int tokenNumber() const { return tokenNumber_; }
  int failedToken() const { return failedToken_; }

 private:
  // The read protocol around one token reader, which advances position_ on success.
  template <typename Reader>
  bool read(Reader reader);
  // An integer read whose value must satisfy min <= value <= max and be followed
  // by NUL or a separator.
  bool readBounded(int64_t* out, int radix, int64_t min, int64_t max);
  bool endsNumber(char c, bool separatorsEnd) const;

  const char* position_;
  int tokenNumber_ = 1;
  int failedToken_ = 0;
  std::string separators_;
};
