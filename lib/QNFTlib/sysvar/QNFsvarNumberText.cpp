/*
 * Checks sign, prefix and digits first and only then lets toInt64 convert the whole text, so
 * "-$1F" passes as hexadecimal while "1F" is refused.
 */
#include "QNFTlib/sysvar/QNFsvarNumberText.h"

namespace {

// The radix a prefix at text[pos] chooses and the prefix's length; 10 and 0 without one.
int prefixRadix(const char* text, int pos, int length, int& prefixLength) {
  prefixLength = 1;
  const char c = text[pos];
  // Needs a character after the x: a bare "0x" counts as having no prefix and then fails on x as a
  // decimal digit.
  if (c == '0' && pos + 2 < length && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    prefixLength = 2;
    return 16;
  }
  if (c == '#') return 10;
  if (c == '$') return 16;
  if (c == '%') return 2;
  if (c == 'o') return 8;
  prefixLength = 0;
  return 10;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above every radix used here, so the caller's comparison refuses the character.
  return 99;
}

}  // namespace

bool QNFsvarNumberText(const QNTastrc& text, int64_t* out) {
  const char* chars = text.text();
  const int length = text.length();
  int pos = 0;
  if (pos < length && (chars[pos] == '-' || chars[pos] == '+')) ++pos;
  if (pos >= length) return false;
  int prefixLength = 0;
  const int radix = prefixRadix(chars, pos, length, prefixLength);
  pos += prefixLength;
  if (pos >= length) return false;
  for (int i = pos; i < length; ++i) {
    if (digitValue(chars[i]) >= radix) return false;
  }
  return text.toInt64(out, 10) == 0;
}
