// The hardware process's beeper: the console speaker with a select-loop timer, so that
// a melody plays step by step without blocking the process. A new melody replaces the
// one that plays. Not for the exit melody, which plays blocking (playBlocking).
#pragma once

#include <cstdint>

#include "QNFTlib/beep/QNTlinuxBeep.h"
#include "QNFTlib/select/QNTselTim.h"

class MyBeeper : public QNTlinuxBeep, public QNTselTim {
 public:
  ~MyBeeper() override;
  int64_t onTimer(int64_t now) override;
  // Parses the melody and plays its first step: the deadline of the next step, which
  // the timer takes when it is on a loop.
  int64_t play(const char* melody, int64_t now);
};
