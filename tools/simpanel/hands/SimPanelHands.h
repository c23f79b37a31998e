// A person's hands on the simulated front panel: presses and releases keys by their
// key codes and turns the main knob or the headphone knob, through the panel's input
// word in the board file of the current unit root, holding each state long enough for
// the unit's poll (60 ms) to see it. Not a poller: it only sets what the panel reads.
#pragma once

#include <chrono>
#include <cstdint>

class SimPanelHands {
 public:
  enum class Knob { kMain, kHeadphone };
  static constexpr std::chrono::milliseconds kDefaultHold{100};

  explicit SimPanelHands(std::chrono::milliseconds hold = kDefaultHold) : hold_(hold) {}

  // 0 to 11, 14, 15, 16 to 18 and 19.
  static bool isKey(int code);
  // The bit of the input word that carries the key, -1 for no key.
  static int bitOf(int code);
  // The knobs' positions wrap here: 16 below CPLD version 8, else 64 (of the CPLD the
  // board answers with first).
  static int modulus();

  // false for an unknown code.
  bool press(int code);
  bool release(int code);
  bool click(int code);
  // steps > 0 forward, < 0 back, one step per held state.
  void turn(Knob knob, int steps);

 private:
  void set(uint32_t word);

  std::chrono::milliseconds hold_;
};
