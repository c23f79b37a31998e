/*
 * Collects awaited bits over successive presence words: with awaited 6, word 2 gives false, then
 * word 4 gives true, and later calls give false.
 */
#include "app/common/PresenceLatch.h"

bool PresenceLatch::update(PresenceLatch& latch, uint32_t presence) {
  if (latch.seen == latch.awaited) return false;
  latch.seen |= presence & latch.awaited;
  return latch.seen == latch.awaited;
}
