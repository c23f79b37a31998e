// The console beeper of the hardware process, as far as the frame uses it: melodies
// are accepted and their tones go nowhere. Not a sound device.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"

class MyBeeper : public QNTselTim {
 public:
  // false: the console can't sound (always, for now).
  bool open() { return false; }
  // Starts a melody; the deadline of its first step (now: nothing to play).
  int64_t start(const char*, int64_t now) { return now; }
  void playSync(const char*) {}
  int64_t onTimer(int64_t) override { return 0; }
};
