/*
 * Builds strings character by character: the generators hand a picker to one shared loop, and
 * lengths and characters are drawn through random(), so replacing that one method steers them all.
 * The character set grows with each call that adds a range or group, and word() alone draws from
 * it, once setCharset() has switched it on. Switching it off keeps the collected characters.
 */
#include "QNFTlib/text/QNTrandastr.h"

#include <cstdlib>
#include <cstring>

#include "QNFTlib/strings/QNTcharTable.h"

namespace {

constexpr char kVowels[] = "aeiou";
constexpr char kConsonants[] = "bcdfghklmnprstvwxzjy";
// The colon is there twice, as the self-test has always drawn it.
constexpr char kSpecialChars[] = ":,;.:%$\xA7()[]{}=!?+-";
static_assert(sizeof kSpecialChars - 1 == 19);

constexpr int kAllPlainGroups = 1 | 2 | 4 | 8 | 16;

}  // namespace

// The remainder lies between 0 and hi - lo - 1, so random(3, 6) gives 3, 4 or 5; equal bounds
// would divide by zero.
int QNTrandastr::random(int lo, int hi) { return std::rand() % (hi - lo) + lo; }

void QNTrandastr::addRange(int from, int to) {
  for (int c = from; c <= to; ++c) charset_.appendChar(c);
}

void QNTrandastr::setCharset(int flags) {
  if (flags == 0) {
    useCharset_ = false;
    return;
  }
  useCharset_ = true;
  // Higher bits alone count as no choice of group: 128 selects the same groups as 31.
  if ((flags & 127) == 0) flags = kAllPlainGroups;
  if (flags & 1) addRange('0', '9');
  if (flags & 2) addRange('A', 'Z');
  if (flags & 4) addRange('a', 'z');
  if (flags & 8) {
    addRange(33, 47);
    addRange(58, 64);
    addRange(91, 96);
    addRange(123, 126);
  }
  if (flags & 16) addRange(' ', ' ');
  for (int c = 128; c < 256; ++c) {
    const int cls = charInfo(c).cls;
    if (((flags & 32) && cls == QNTcharInfo::kUpper) ||
        ((flags & 64) && cls == QNTcharInfo::kLower)) {
      charset_.appendChar(c);
    }
  }
}

template <typename Pick>
QNTastr QNTrandastr::build(int length, Pick pick) {
  QNTastr s;
  for (int i = 0; i < length; ++i) s.appendChar(pick());
  return s;
}

QNTastr QNTrandastr::word(int minLen, int maxLen) {
  // The + 1 makes maxLen itself reachable; a maxLen not above minLen gives exactly minLen
  // characters.
  const int n = maxLen > minLen ? random(minLen, maxLen + 1) : minLen;
  if (!useCharset_) return pronounceable(n, false);
  // An empty set has no index to draw, and random(0, 0) would divide by zero.
  if (charset_.isEmpty()) return QNTastr();
  const char* set = charset_.text();
  const int size = charset_.length();
  return build(n, [&] { return static_cast<unsigned char>(set[random(0, size)]); });
}

QNTastr QNTrandastr::pronounceable(int length, bool randomCaps) {
  if (length < 1) return QNTastr();
  bool vowel = random(0, 2) == 0;
  return build(length, [&] {
    const char* set = vowel ? kVowels : kConsonants;
    int c = set[random(0, static_cast<int>(std::strlen(set)))];
    if (randomCaps && random(0, 2) != 0) c = QNFtoUpper(c);
    vowel = !vowel;
    return c;
  });
}

QNTastr QNTrandastr::specials(int length) {
  return build(length, [&] {
    return static_cast<unsigned char>(kSpecialChars[random(0, sizeof kSpecialChars - 1)]);
  });
}

QNTastr QNTrandastr::digits(int length) {
  return build(length, [&] { return '0' + random(0, 10); });
}
