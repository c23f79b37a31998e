// Recovers a short text kept in scrambled form (base64 of bytes that were reordered
// and masked), so that such a text does not stand readable in a file or a binary.
// Obscuring, not protection: anyone with this code reads the text. The scrambled
// form of a text t of n bytes is the base64 of the bytes s with
// s[(kStart + i * (n + kStride)) mod n] = t[i] ^ (kMaskStart + i * kMaskStep) mod 256;
// kStride 1 makes the reordering a rotation, which is a permutation for every n.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTbase64Dec.h"

class QNTtextUnscrambler {
 public:
  static constexpr int kStart = 7;
  static constexpr int kStride = 1;
  static constexpr int kMaskStart = 0xA5;
  static constexpr int kMaskStep = 0x3B;
  // The longest text recovered; the output buffer holds it and its NUL.
  static constexpr int kMaxLength = 256;

  QNTtextUnscrambler() : decoder_(false) {}

  // The recovered text in the object's buffer, valid until the next call: the empty
  // text for an empty or null input, null when the input is not base64 or decodes to
  // more than kMaxLength bytes. The text may hold NUL bytes of its own; length()
  // tells how many bytes it has.
  const char* unscramble(const char* scrambled);
  int length() const { return length_; }

 private:
  QNTbase64Dec decoder_;
  int length_ = 0;
  char output_[kMaxLength + 1];
};
