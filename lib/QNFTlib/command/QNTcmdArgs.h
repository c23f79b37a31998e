// The words of one command as its handler receives them: word 0 is the command word.
// Words are cut at blanks only (a tab stays in its word), without quoting. Numbers are
// read in the list's base with the string class's prefixes ("#" decimal, "$" and "0x"
// hexadecimal, "%" binary, "o" octal); a negative base reads exactly that base.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/qnstring/QNTstr.h"

class QNTcmdArgs {
 public:
  static constexpr int kIndexError = -1;
  static constexpr int kNumberError = -2;

  QNTcmdArgs() = default;
  QNTcmdArgs(int argc, const char* const* argv);

  // Replaces the words by those of text.
  void split(const QNTstr& text, int base, bool caseSensitive);
  int count() const { return static_cast<int>(words_.size()); }
  // True when the number of words after the command word lies in [min, max].
  bool countBetween(int min, int max) const;
  // Word i, or the null string when i is out of range.
  QNTstr arg(int i) const;
  // Its text, or null when i is out of range.
  const char* argCStr(int i) const;
  // Words i.. joined by single blanks (a negative i counts as 0).
  QNTstr joinFrom(int i) const;
  // Word i as a number: -1 with lastError set on an index or number error.
  int64_t toInt(int i);
  int64_t toIntOr(int i, int64_t dflt);
  bool getInt(int i, int64_t& out);
  // Only a number in [min, max]; lastError is set only for index and number errors.
  bool getIntInRange(int i, int64_t& out, int64_t min, int64_t max);
  int takeError();
  int lastError() const { return lastError_; }
  // false for a negative mode, true for a positive one, the list's rule for 0.
  bool caseFor(int mode) const { return mode < 0 ? false : mode > 0 ? true : caseSensitive_; }
  // -2 when i is out of range; else word i's value in the word list (first value 0, -1
  // not found), reduced modulo `modulo` when that is not 0.
  int matchWord(int i, const char* wordList, int modulo, int caseMode) const;
  // (i, case mode, text1, value1, ..., nullptr, default): the value of the first text
  // equal to word i.
  int matchPair(int i, int caseMode, ...) const;
  bool argEquals(int i, const char* text, int caseMode) const;
  // Nothing for a null or empty text.
  void addWord(const char* text);

  int base() const { return base_; }
  void setBase(int base) { base_ = base; }
  bool caseSensitive() const { return caseSensitive_; }

 private:
  bool inRange(int i) const { return i >= 0 && i < count(); }

  int base_ = 16;
  int lastError_ = 0;
  bool caseSensitive_ = false;
  std::vector<QNTstr> words_;
};
