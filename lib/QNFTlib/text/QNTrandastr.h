// Makes random strings: pronounceable words of alternating vowels and consonants,
// digit strings, special characters and texts drawn from a configurable character
// set; the factory self-test uses them. Draws come from the system library's rand()
// through random(), which a subclass may replace. Not for secrets: rand() is
// predictable.
#pragma once

#include "QNFTlib/strings/QNTastr.h"

class QNTrandastr {
 public:
  virtual ~QNTrandastr() = default;

  // A number in [lo, hi); hi must be greater than lo.
  virtual int random(int lo, int hi);

  // 0 stops using the character set; otherwise appends groups to it: 1 digits, 2 A-Z,
  // 4 a-z, 8 ASCII punctuation, 16 the space, 32 and 64 the upper- and lower-case
  // letters from 128 to 255. Without any of the bits 1 to 64, 1 to 16 are taken.
  void setCharset(int flags);
  // Appends every character from from to to, both included (skipping 0).
  void addRange(int from, int to);

  // minLen characters, or a random length up to maxLen; from the character set when
  // one is in use, else pronounceable.
  QNTastr word(int minLen, int maxLen);
  QNTastr pronounceable(int length, bool randomCaps);
  QNTastr specials(int length);
  QNTastr digits(int length);

  const QNTastr& charset() const { return charset_; }
  bool usesCharset() const { return useCharset_; }

 private:
  // length characters, each from pick().
  template <typename Pick>
  QNTastr build(int length, Pick pick);

  QNTastr charset_;
  bool useCharset_ = false;
};
