// The digest in which names and passwords travel to the directory server: FNV-1a 64 over
// the (upper-cased) text and the SSRC's bytes, rendered as 10 characters of a-z, A-Z, 0-9.
// The rendering constants are shared by every unit and the server. A digest is not
// encryption; it only keeps the clear text off the wire.
#pragma once

#include <cstdint>

class PasswordDigest {
 public:
  static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr uint64_t kPrime = 0x100000001b3ull;
  // The word mix of render: multiply, shift-XOR, multiply, shift-XOR, multiply.
  static constexpr uint32_t kMixMultiply1 = 0x2F;
  static constexpr uint32_t kMixShift1 = 15;
  static constexpr uint32_t kMixMultiply2 = 0x35;
  static constexpr uint32_t kMixShift2 = 13;
  static constexpr uint32_t kMixMultiply3 = 0x1B;
  // Multiplier of the alphabet offset taken from the top four bits of the mixed low word.
  static constexpr uint32_t kOffsetMultiplier = 7;
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr int kTextLength = 10;

  // caseFlag 0: letters a-z are upper-cased before they are mixed in.
  void init(uint8_t caseFlag);
  void addText(const char* text);
  // The value's bytes, lowest first.
  void addU32(uint32_t value);
  void addU16(uint16_t value);
  // The 10-character rendering with its NUL; valid until the next render.
  const char* render();
  uint64_t value() const { return value_; }

  static uint32_t mix(uint32_t word);

 private:
  void addByte(uint8_t byte);

  uint8_t caseFlag_ = 0;
  uint64_t value_ = kOffsetBasis;
  char text_[kTextLength + 1] = {};
};
