/*
 * Plays a melody step by step: next() gives the length of a step in milliseconds, which becomes
 * the following microsecond deadline.
 */
#include "hardware/hw/MyBeeper.h"

MyBeeper::~MyBeeper() { cancel(); }

int64_t MyBeeper::onTimer(int64_t now) {
  const int ms = next();
  return ms == 0 ? 0 : now + static_cast<int64_t>(ms) * 1000;
}

int64_t MyBeeper::play(const char* melody, int64_t now) {
  parse(melody);
  const int64_t deadline = now + static_cast<int64_t>(next()) * 1000;
  setDeadline(deadline);
  return deadline;
}
