/*
 * Keeps the enabled ids in a fixed array where 0 marks a free slot, which is why id 0 cannot be a
 * category. printIf looks its id up before any formatting, and both print methods pass their
 * arguments to vprint.
 */
#include "QNFTlib/files/QNTdbgChannel.h"

#include <cstdio>

void QNTdbgChannel::enable(uint32_t id, bool on) {
  if (id == 0) return;
  int freeSlot = -1;
  // The search runs through all slots before one is taken: stopping at a free slot could miss the
  // id further on and enter it twice.
  for (int i = 0; i < kSlots; ++i) {
    if (enabled_[i] == id) {
      if (!on) enabled_[i] = 0;
      return;
    }
    if (enabled_[i] == 0) freeSlot = i;
  }
  if (on && freeSlot >= 0) enabled_[freeSlot] = id;
}

bool QNTdbgChannel::isEnabled(uint32_t id) const {
  if (id == 0) return false;
  for (uint32_t slot : enabled_) {
    if (slot == id) return true;
  }
  return false;
}

void QNTdbgChannel::vprint(int line, const char* fmt, va_list args) const {
  std::fprintf(stderr, "%s (%d): ", module_, line);
  std::vfprintf(stderr, fmt, args);
}

void QNTdbgChannel::print(int line, const char* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  vprint(line, fmt, args);
  va_end(args);
}

void QNTdbgChannel::printIf(int line, uint32_t id, const char* fmt, ...) const {
  if (!isEnabled(id)) return;
  va_list args;
  va_start(args, fmt);
  vprint(line, fmt, args);
  va_end(args);
}
