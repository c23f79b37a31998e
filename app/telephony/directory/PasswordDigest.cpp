/*
 * Feeds texts and numbers byte by byte into a running 64-bit value and renders it as ten
 * characters. Each digest starts with init; the add calls then need the same order on both ends,
 * because the value depends on it. render leaves the value unchanged.
 */
#include "app/telephony/directory/PasswordDigest.h"

// 62 characters and the NUL: render takes its indexes modulo 62.
static_assert(sizeof PasswordDigest::kAlphabet == 63);

void PasswordDigest::init(uint8_t caseFlag) {
  caseFlag_ = caseFlag;
  value_ = kOffsetBasis;
  text_[0] = 0;
}

void PasswordDigest::addByte(uint8_t byte) {
  if (caseFlag_ == 0 && byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 'a' + 'A');
  // XOR before multiply is what makes this FNV-1a; the product wraps at 64 bits.
  value_ = (value_ ^ byte) * kPrime;
}

void PasswordDigest::addText(const char* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) addByte(static_cast<uint8_t>(*text));
}

void PasswordDigest::addU32(uint32_t value) {
  for (int i = 0; i < 4; ++i) addByte(static_cast<uint8_t>(value >> (8 * i)));
}

void PasswordDigest::addU16(uint16_t value) {
  for (int i = 0; i < 2; ++i) addByte(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t PasswordDigest::mix(uint32_t word) {
  word *= kMixMultiply1;
  word ^= word >> kMixShift1;
  word *= kMixMultiply2;
  word ^= word >> kMixShift2;
  word *= kMixMultiply3;
  return word;
}

const char* PasswordDigest::render() {
  const uint32_t low = mix(static_cast<uint32_t>(value_));
  const uint32_t high = mix(static_cast<uint32_t>(value_ >> 32));
  const uint32_t offset = (low >> 28) * kOffsetMultiplier;
  // The lowest two bits are the top two of high, the rest come from low, so the second five
  // characters continue where the first five stop.
  const uint32_t middle = static_cast<uint32_t>(((static_cast<uint64_t>(low) << 32) | high) >> 30);
  for (int k = 0; k < 5; ++k) {
    // With offset 7, six bits of value 60 give 67 % 62 = 5, the letter f.
    text_[k] = kAlphabet[(offset + ((high >> (6 * k)) & 63)) % 62];
    text_[5 + k] = kAlphabet[(offset + ((middle >> (6 * k)) & 63)) % 62];
  }
  text_[kTextLength] = 0;
  return text_;
}
