// The ring of key and encoder events of the front panel: turns the panel's raw 32-bit
// state words into key codes (a pressed key its code, a released one its code + 0x100,
// encoder steps 12/13 for the main knob and 20/21 for the headphone knob). Not a
// reader of the panel: the holder feeds it the words it polls.
//
// State word: bits 0 to 15 keys (1 = released), 16 to 22 the headphone knob's
// position, 23 a key (1 = pressed), 24 to 30 the main knob's position (bit 30 also
// marks an invalid sample), 31 a key (1 = pressed).
#pragma once

#include <array>
#include <cstdint>

class CHfpKeyRing {
 public:
  static constexpr int kSlots = 20;  // holds at most kSlots - 1 events
  static constexpr uint32_t kNothingPressed = 0x0000FFFF;
  static constexpr uint32_t kInvalidSample = 1u << 30;
  static constexpr int16_t kMainForward = 13;
  static constexpr int16_t kMainBack = 12;
  static constexpr int16_t kHeadphoneForward = 21;
  static constexpr int16_t kHeadphoneBack = 20;
  static constexpr int16_t kReleased = 0x100;

  // Modulus 16 below CPLD version 8, else 64.
  void setRevision(int cpldVersion);
  // The number of events queued afterwards.
  int feed(uint32_t word);
  // The oldest event, removed; -1 when empty.
  int16_t get();
  // 0 when the ring is empty or its oldest event is not code; else removes the oldest
  // event and every one after it that equals it, and says how many went.
  int countRun(int code);

  int queued() const { return (write_ - read_ + kSlots) % kSlots; }
  int modulus() const { return modulus_; }
  uint32_t discarded() const { return discarded_; }

  // The code of a key bit (0 to 15, 23, 31), -1 for any other bit.
  static int codeOfBit(int bit);

 private:
  void push(int16_t code);
  void feedEncoder(int32_t now, int32_t& last, int16_t forward, int16_t back);

  uint32_t lastWord_ = kNothingPressed;
  int32_t lastA_ = 0;
  int32_t lastB_ = 0;
  bool first_ = true;
  int32_t modulus_ = 16;
  std::array<int16_t, kSlots> events_{};
  int read_ = 0;
  int write_ = 0;
  uint32_t discarded_ = 0;
};
