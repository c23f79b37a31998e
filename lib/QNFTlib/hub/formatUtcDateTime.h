// The hub's text form of a time or a duration in UTC, chosen by format flags: date
// order (1 month/day/year, 2 day.month.year, 3 year-month-day), time fields (4
// hour:minute, 8 with seconds and fraction, 12 minute:second), 16 a duration, 32 a
// blank for ':' on odd seconds, 64 a two-digit year, 128 no zero-filling of the first
// field of each group, 256 a twelve-hour clock. Not for local time: the value prints
// as given.
#pragma once

#include <cstdint>

#include "QNFTlib/time/QNTti64.h"

namespace QNNutcText {
constexpr int kBufferSize = 40;
constexpr uint32_t kDuration = 16;
}  // namespace QNNutcText

// Writes at most 39 characters and a NUL into buffer (kBufferSize bytes); returns it.
char* formatUtcDateTime(QNTti64 t, char* buffer, uint32_t flags, int digits);
