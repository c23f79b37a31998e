/*
 * Cuts a command into words and hands them out as texts, numbers or keyword matches. Accessors
 * check the index first, so a missing argument gives a null result, an error or a default. A
 * failed number read stays in lastError_ until takeError() clears it or another failure replaces
 * it; a later success doesn't reset it.
 */
#include "QNFTlib/command/QNTcmdArgs.h"

#include <cstdarg>

#include "QNFTlib/strings/QNTwordList.h"

namespace {
constexpr int kWordGrowth = 20;
}  // namespace

QNTcmdArgs::QNTcmdArgs(int argc, const char* const* argv) {
  // addWord() skips null and empty arguments, so later words can have a lower index than in argv.
  for (int i = 0; i < argc; ++i) addWord(argv[i]);
}

void QNTcmdArgs::split(const QNTstr& text, int base, bool caseSensitive) {
  words_.clear();
  words_.reserve(kWordGrowth);
  base_ = base;
  caseSensitive_ = caseSensitive;
  const char* p = text.cstr();
  const int n = text.length();
  int i = 0;
  while (i < n) {
    while (i < n && p[i] == ' ') ++i;
    const int start = i;
    while (i < n && p[i] != ' ') ++i;
    // Trailing blanks leave start at the end of the text and add no word.
    if (i > start) words_.emplace_back(p + start, i - start);
  }
}

bool QNTcmdArgs::countBetween(int min, int max) const {
  // Without any word this is -1, so even a min of 0 gives false.
  const int args = count() - 1;
  return args >= min && args <= max;
}

QNTstr QNTcmdArgs::arg(int i) const { return inRange(i) ? words_[i] : QNTstr(); }

const char* QNTcmdArgs::argCStr(int i) const { return inRange(i) ? words_[i].cstr() : nullptr; }

QNTstr QNTcmdArgs::joinFrom(int i) const {
  QNTstr joined;
  for (int k = i < 0 ? 0 : i; k < count(); ++k) {
    if (k > (i < 0 ? 0 : i)) joined += ' ';
    joined += words_[k];
  }
  return joined;
}

bool QNTcmdArgs::getInt(int i, int64_t& out) {
  if (!inRange(i)) {
    lastError_ = kIndexError;
    return false;
  }
  long long value = 0;
  if (words_[i].toInt64(&value, base_) != 0) {
    lastError_ = kNumberError;
    return false;
  }
  // Written only on success; on an error the caller's value stays.
  out = value;
  return true;
}

int64_t QNTcmdArgs::toIntOr(int i, int64_t dflt) {
  int64_t value = dflt;
  return getInt(i, value) ? value : dflt;
}

int64_t QNTcmdArgs::toInt(int i) { return toIntOr(i, -1); }

bool QNTcmdArgs::getIntInRange(int i, int64_t& out, int64_t min, int64_t max) {
  int64_t value = 0;
  // A number outside the range also leaves out unchanged.
  if (!getInt(i, value) || value < min || value > max) return false;
  out = value;
  return true;
}

int QNTcmdArgs::takeError() {
  const int error = lastError_;
  lastError_ = 0;
  return error;
}

int QNTcmdArgs::matchWord(int i, const char* wordList, int modulo, int caseMode) const {
  if (!inRange(i)) return -2;
  QNTwordList words(wordList, 0, -1);
  const int value = words.find(words_[i].cstr(), caseFor(caseMode));
  // The modulo lets several words share a value: with modulo 4, values 1 and 5 both give 1. Not
  // found stays -1.
  return value >= 0 && modulo != 0 ? value % modulo : value;
}

int QNTcmdArgs::matchPair(int i, int caseMode, ...) const {
  va_list pairs;
  va_start(pairs, caseMode);
  int result = 0;
  bool found = false;
  // The loop reads on after a match because the default stands behind the null end mark and is
  // reached only by consuming every pair. Values and default must be passed as int, texts and end
  // mark as pointers.
  for (const char* text = va_arg(pairs, const char*); text != nullptr;
       text = va_arg(pairs, const char*)) {
    const int value = va_arg(pairs, int);
    if (!found && argEquals(i, text, caseMode)) {
      result = value;
      found = true;
    }
  }
  const int dflt = va_arg(pairs, int);
  va_end(pairs);
  return found ? result : dflt;
}

bool QNTcmdArgs::argEquals(int i, const char* text, int caseMode) const {
  return inRange(i) && words_[i].equals(QNTstr(text), caseFor(caseMode));
}

void QNTcmdArgs::addWord(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  words_.emplace_back(text);
}
