/*
 * Reduces zone and daylight minutes, 1500 becoming 60, and shifts tick-derived times by their sum.
 */
#include "QNFTlib/time/QNTzoneOffset.h"

QNTzoneOffset::QNTzoneOffset(int32_t zoneMinutes, int32_t dstMinutes)
    : zone(zoneMinutes % 1440), dst(dstMinutes % 1440) {}

QNTti64 QNTzoneOffset::fromTickIn(int64_t tick, int64_t& offset) const {
  return QNTti64::fromTick(tick, &offset).plus(shift());
}
