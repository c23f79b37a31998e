/*
 * Plays key and knob movements by reading the board's input word, changing the bits concerned and
 * writing it back, then sleeping so that a poller can see the state. The word itself carries the
 * state between calls, so a movement keeps the other keys and the other knob as they are.
 */
#include "tools/simpanel/hands/SimPanelHands.h"

#include <thread>

#include "graphics/CHfpKeyRing.h"
#include "platform/portio/sim/SimPanel.h"

using platform::SimPanel;

namespace {

constexpr int kMainShift = 24;
constexpr int kHeadphoneShift = 16;
constexpr uint32_t kPositionMask = 0x3F;  // bit 30 would mark the sample invalid

}  // namespace

int SimPanelHands::bitOf(int code) {
  // Searches the key ring's own mapping backwards, so the two directions cannot drift apart.
  for (int bit = 0; bit < 32; ++bit) {
    if (CHfpKeyRing::codeOfBit(bit) == code) return bit;
  }
  return -1;
}

bool SimPanelHands::isKey(int code) { return bitOf(code) >= 0; }

int SimPanelHands::modulus() {
  const platform::SimPanelConfig c = SimPanel::config();
  const uint8_t version = c.typeAtD000 != 0xFF ? c.versionAtD000 : c.versionAt0A00;
  return version < 8 ? 16 : 64;
}

void SimPanelHands::set(uint32_t word) {
  SimPanel::setInputs(word);
  std::this_thread::sleep_for(hold_);
}

// Keys 0 to 15 read 0 while pressed, 23 and 31 read 1.
bool SimPanelHands::press(int code) {
  const int bit = bitOf(code);
  if (bit < 0) return false;
  const uint32_t word = SimPanel::inputs();
  set(bit < 16 ? word & ~(1u << bit) : word | 1u << bit);
  return true;
}

bool SimPanelHands::release(int code) {
  const int bit = bitOf(code);
  if (bit < 0) return false;
  const uint32_t word = SimPanel::inputs();
  set(bit < 16 ? word | 1u << bit : word & ~(1u << bit));
  return true;
}

bool SimPanelHands::click(int code) { return press(code) && release(code); }

void SimPanelHands::turn(Knob knob, int steps) {
  const int shift = knob == Knob::kMain ? kMainShift : kHeadphoneShift;
  const auto m = static_cast<uint32_t>(modulus());
  for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
    const uint32_t word = SimPanel::inputs();
    // The modulo brings a position beyond the wrap into range. Going back from 0 with 16 positions
    // gives (0 + 16 - 1) % 16 = 15; adding m first avoids an unsigned underflow.
    uint32_t position = (word >> shift & kPositionMask) % m;
    position = steps > 0 ? (position + 1) % m : (position + m - 1) % m;
    set((word & ~(kPositionMask << shift)) | position << shift);
  }
}
