// Waits for a set of the hub's clients to be present together (the presence word of
// message 12 holds bit 1 << process type for every attached client) and tells once
// when they all have been seen.
#pragma once

#include <cstdint>

struct PresenceLatch {
  uint32_t awaited = 0;  // bit 1 << process type of each awaited client
  uint32_t seen = 0;

  // false when the latch was complete already; else adds the awaited bits of the
  // word to seen and is true exactly when seen now equals awaited.
  static bool update(PresenceLatch& latch, uint32_t presence);
};
