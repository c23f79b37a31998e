/*
 * Decodes the base64 input, then undoes the rotation and the byte mask into the object's own
 * buffer.
 */
#include "QNFTlib/containers/QNTtextUnscrambler.h"

const char* QNTtextUnscrambler::unscramble(const char* scrambled) {
  length_ = 0;
  output_[0] = 0;
  if (scrambled == nullptr || scrambled[0] == 0) return output_;
  const int n = decoder_.decodeTextToBuffer(scrambled);
  if (n < 0 || n > kMaxLength) return nullptr;
  const uint8_t* bytes = decoder_.buffer();
  for (int i = 0; i < n; ++i) {
    // With n = 5, i = 0, 1, 2, 3, 4 reads bytes 2, 3, 4, 0, 1.
    const int64_t from = (kStart + int64_t{i} * (n + kStride)) % n;
    output_[i] = static_cast<char>(bytes[from] ^ ((kMaskStart + i * kMaskStep) & 0xFF));
  }
  output_[n] = 0;
  length_ = n;
  return output_;
}
